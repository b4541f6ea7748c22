// Standard input, read line by line straight from its descriptor, so that
// nothing waits unseen in a library buffer while a search polls for input.
#pragma once

class LineReader {
public:
    // Reads one line into buffer: at most size - 1 characters counting the
    // newline. The rest of a longer line is read and dropped, so that no
    // piece of it is taken for a line of its own. False at the end of input
    // (or when standard input fails), which Ended then reports.
    bool ReadLine(char* buffer, int size);
    // Whether a read has met the end of input.
    bool Ended() const { return ended; }
    // Whether a read would return at once: a line, or the end of input, is
    // waiting.
    bool Readable() const;
    // Non-zero when a read would not block: on a terminal when a line is
    // finished, on a pipe or file the bytes waiting (or 1 when the writer
    // has gone or the count cannot be had).
    int Waiting() const;
    // Whether standard input is a terminal (decided once).
    static bool Terminal();

private:
    // One byte: 1, or 0 at the end or on a failure.
    int ReadByte(char* c);

    bool ended = false;
};
