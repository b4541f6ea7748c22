// The replies of the xboard protocol to lines it refuses, for every part of
// the front end that reads an interface's lines.
#pragma once

// "Error (REASON): COMMAND [ARGUMENT]", the reply to a command refused.
void SendError(const char* reason, const char* command, const char* argument);
// The reply to a line that is neither a legal move nor a command (line as
// ParseInput left it): "Illegal move: X" when its first word reads as a
// move, "Error (unknown command): X" otherwise; nothing for a blank line.
void RejectLine(const char* line);
