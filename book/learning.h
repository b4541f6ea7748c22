// Book learning from played games.
#pragma once

// Feeds the save files of earlier runs to the book and deletes them.
void LearnFromSaveFiles();
