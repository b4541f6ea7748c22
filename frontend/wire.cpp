/*
 * Answers input lines that are refused. An illegal move is told from an unknown command by the
 * shape of the text alone, without looking at a position.
 */
#include "frontend/wire.h"

#include <cstring>
#include <string>

#include "base/output.h"

namespace {

bool IsSquare(const char* s) { return s[0] >= 'a' && s[0] <= 'h' && s[1] >= '1' && s[1] <= '8'; }

// Whether a word has the shape of a move in coordinates ("e2e4", "e7e8q")
// or SAN ("Nbxd7", "exd8=Q+", "O-O"), legal or not.
bool LooksLikeMove(const char* word) {
    size_t n = strlen(word);
    while (n > 0 && strchr("+#!?", word[n - 1])) n--;
    std::string w(word, n);
    if (w == "O-O" || w == "O-O-O" || w == "0-0" || w == "0-0-0") return true;
    if ((n == 4 || (n == 5 && strchr("qrbnQRBN", w[4]))) && IsSquare(w.c_str()) && IsSquare(w.c_str() + 2))
        return true;
    size_t end = n;
    if (end > 2 && strchr("QRBNqrbn", w[end - 1])) {
        end--;
        if (w[end - 1] == '=') end--;
    }
    // The rest is read from both ends: the last two characters must be the target square, and i
    // must arrive there over an optional piece letter, file, rank and "x". In "Nbxd7" the target
    // starts at 3 and i goes 1, 2, 3; a character left over stops i short.
    size_t i = end > 0 && strchr("KQRBN", w[0]) ? 1 : 0;
    if (end < i + 2 || !IsSquare(w.c_str() + end - 2)) return false;
    size_t target = end - 2;
    if (i < target && w[i] >= 'a' && w[i] <= 'h') i++;
    if (i < target && w[i] >= '1' && w[i] <= '8') i++;
    if (i < target && w[i] == 'x') i++;
    return i == target;
}

}  // namespace

void SendError(const char* reason, const char* command, const char* argument) {
    Send("Error (%s): %s%s%s\n", reason, command, argument ? " " : "", argument ? argument : "");
}

void RejectLine(const char* line) {
    const char* word = line + strspn(line, " \t\n\r");
    if (!*word) return;
    if (LooksLikeMove(word))
        Send("Illegal move: %s\n", word);
    else
        Send("Error (unknown command): %s\n", word);
}
