#!/usr/bin/python3
"""Writes data/chess960_perft.epd: Chess960 perft counts from an oracle.

    python3 scripts/chess960_perft.py [--stockfish PATH] [--out FILE]

Asks Stockfish (UCI_Chess960 on, "go perft N") for the leaf counts of
  - all 960 start positions, numbered here in the standard way (a numbering
    of its own, so that the test also checks Kiv's), to depth 4,
  - every twentieth of them to depth 5 and every hundred-and-twentieth to 6,
  - positions where castling is hard (listed below), to depth 5.
Each line is "FEN ;D1 n ;D2 n ..."; start positions carry ";id N" first.
The file records the oracle's version; it is written once and kept, so
that the tests need no oracle.
"""
import argparse
import subprocess
import sys

# King and rook on squares that make castling hard to get right.
HARD_POSITIONS = [
    # King b1 with its rook a1: long castling moves the king one square right.
    "rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 w EAea - 0 1",
    "1rk1r3/p1pppppp/8/1p6/8/8/PPPPPPPP/1RK1R3 w EBeb - 0 1",
    # King and rook side by side, on either wing.
    "1rk3r1/pppppppp/8/8/8/8/PPPPPPPP/1RK3R1 w GBgb - 0 1",
    "2r1kr2/pppppppp/8/8/8/8/PPPPPPPP/2R1KR2 w FCfc - 0 1",
    # King and rook swap squares.
    "5kr1/8/8/8/8/8/8/5KR1 w Gg - 0 1",
    "2rk4/8/8/8/8/8/8/2RK4 w Cc - 0 1",
    # The king already on g1 (c1): castling moves the rook alone.
    "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1",
    "1rkr4/pppppppp/8/8/8/8/PPPPPPPP/1RKR4 w DBdb - 0 1",
    # The rook stands on the king's target square.
    "r3k1r1/pppppppp/8/8/8/8/PPPPPPPP/R3K1R1 w GAga - 0 1",
    # The right belongs to the inner of two rooks on a wing.
    "4k1rr/8/8/8/8/8/8/4K1RR w Gg - 0 1",
    "rr2k3/8/8/8/8/8/8/RR2K3 w Bb - 0 1",
    # A rook that passes an attacked square may castle; a king may not.
    "r5kr/8/8/8/8/n7/8/R5KR w HAha - 0 1",
    "r5kr/8/8/8/8/1n6/8/R5KR w HAha - 0 1",
    "1r4kr/8/8/8/8/8/3n4/1R4KR w HBhb - 0 1",
    # In check: no castling out of it.
    "1k6/8/8/8/8/8/1r6/RK5R w HA - 0 1",
    "r3k2r/8/8/8/4R3/8/8/R3K2R b HAha - 0 1",
    # An enemy rook or queen behind the castling rook on the back rank.
    "4k3/8/8/8/8/8/8/qRK4R w HB - 0 1",
    "k7/8/8/8/8/8/8/1R3KRq w GB - 0 1",
    # Castling rooks that can be taken, and a king that can be checked.
    "rk4rb/pppp1ppp/8/4p3/8/8/PPPPPPPP/RK4RB w GAga - 0 1",
    "bnrkrnqb/pppp1ppp/8/4p3/3P4/8/PPP1PPPP/BNRKRNQB w ECec - 0 1",
]

KNIGHT_PAIRS = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)]


def back_rank(number):
    rank = [None] * 8
    rank[2 * (number % 4) + 1] = "B"
    number //= 4
    rank[2 * (number % 4)] = "B"
    number //= 4
    empty = [f for f in range(8) if rank[f] is None]
    rank[empty[number % 6]] = "Q"
    number //= 6
    empty = [f for f in range(8) if rank[f] is None]
    first, second = KNIGHT_PAIRS[number]
    rank[empty[first]] = rank[empty[second]] = "N"
    for file, piece in zip([f for f in range(8) if rank[f] is None], "RKR"):
        rank[file] = piece
    return "".join(rank)


def start_fen(number):
    white = back_rank(number)
    rooks = [chr(ord("A") + f) for f in range(8) if white[f] == "R"][::-1]
    rights = "".join(rooks) + "".join(rooks).lower()
    return f"{white.lower()}/pppppppp/8/8/8/8/PPPPPPPP/{white} w {rights} - 0 1"


class Oracle:
    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.send("uci")
        self.version = self.wait("id name ")[len("id name "):].strip()
        self.wait("uciok")
        self.send("setoption name UCI_Chess960 value true")

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait(self, prefix):
        for line in self.process.stdout:
            if line.startswith(prefix):
                return line
        raise RuntimeError("the oracle ended")

    def perft(self, fen, depth):
        self.send(f"position fen {fen}")
        self.send(f"go perft {depth}")
        return int(self.wait("Nodes searched:").split(":")[1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    parser.add_argument("--out", default="data/chess960_perft.epd")
    args = parser.parse_args()
    oracle = Oracle(args.stockfish)
    entries = []
    for number in range(960):
        depth = 6 if number % 120 == 0 else 5 if number % 20 == 0 else 4
        entries.append((start_fen(number), depth, f";id {number} "))
    entries += [(fen, 5, "") for fen in HARD_POSITIONS]
    with open(args.out, "w") as out:
        out.write(f"# Chess960 perft counts by {oracle.version} (UCI_Chess960, go perft), written by\n")
        out.write("# scripts/chess960_perft.py: the 960 start positions in the standard numbering, then\n")
        out.write("# positions where castling is hard. Fields: FEN ;id N ;D1 n ;D2 n ...\n")
        for fen, depth, label in entries:
            counts = " ".join(f";D{d} {oracle.perft(fen, d)}" for d in range(1, depth + 1))
            out.write(f"{fen} {label}{counts}\n")
            print(fen, counts, file=sys.stderr)
    oracle.send("quit")


if __name__ == "__main__":
    main()
