#!/usr/bin/python3
"""The pychess check, headless: pychess's own engine code finds Kiv as a UCI
(or, with --protocol xboard, an xboard) engine, lists it among the analysers
with its options, and analyses a position loaded from a FEN (Black to move,
no castling rights by default): every analysis line must start with a legal
move of that position. With --chess960 N, pychess then plays N Chess960
games of Kiv against Kiv from its own shuffled start positions (UCI_Chess960
set by pychess, castling as the king taking its rook): every game must end
on the board (mate, draw, or the move limit), never by an invalid move or a
dead engine, and the games must castle.

    /usr/bin/python3 scripts/pychess_check.py [--protocol uci|xboard] [--kiv PATH] [--fen FEN] [--seconds N]
                                              [--strength 0..20] [--syzygy DIR] [--chess960 GAMES]

With --strength (UCI), pychess then starts Kiv as a player at that difficulty
of its own: it must set UCI_LimitStrength and the UCI_Elo pychess derives
from Kiv's range, and Kiv must play a legal move at that Elo (its log says so).

With --syzygy, pychess sets Kiv's SyzygyPath option to DIR (as its engine
dialog does) before the analysis, and Kiv's log must show the tables loaded
and hit.

Runs in a fresh home directory, so pychess's engine list (engines.json) and
Kiv's log land there. Exit status 0 when every check passed or pychess is not
installed (skipped, with a message), 1 when a check failed.
"""
import argparse
import asyncio
import os
import shutil
import sys
import tempfile

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
parser = argparse.ArgumentParser()
parser.add_argument("--protocol", choices=["uci", "xboard"], default="uci")
parser.add_argument("--kiv", default=os.path.join(root, "build", "kiv"))
parser.add_argument("--fen", default="r3k2r/pp3ppp/2n5/3q4/3P4/2P2N2/P4PPP/R2QR1K1 b - - 0 14")
parser.add_argument("--seconds", type=float, default=5)
# pychess's difficulty 0..20 of a game against Kiv: up to 18 it sets
# UCI_LimitStrength and an UCI_Elo within Kiv's range (UCI only).
parser.add_argument("--strength", type=int, default=None)
parser.add_argument("--syzygy", help="Syzygy tables for Kiv, set as its SyzygyPath option")
parser.add_argument("--chess960", type=int, default=0)
args = parser.parse_args()

home = tempfile.mkdtemp(prefix="kiv-pychess-")
os.environ["HOME"] = home
os.environ["XDG_CONFIG_HOME"] = os.path.join(home, "config")
os.environ["XDG_DATA_HOME"] = os.path.join(home, "data")
try:
    import gi
    gi.require_version("Gtk", "3.0")
    from pychess.Players import engineNest
    from pychess.Utils.Board import Board
    from pychess.Utils.Move import parseAny
    from pychess.Utils.const import ANALYZING, NORMALCHESS, WHITE, BLACK, reprResult
    from pychess.Utils.GameModel import GameModel
    from pychess.Utils.TimeModel import TimeModel
    from pychess.Variants.fischerandom import FischerandomBoard
    from pychess.System import conf
    from pychess.Savers import pgn
except ImportError as error:
    print(f"SKIP: pychess cannot be imported ({error})")
    sys.exit(0)

failures = []


def check(condition, text):
    print(("ok:   " if condition else "FAIL: ") + text)
    if not condition:
        failures.append(text)


# Kiv's working directory is the one of its binary: a copy keeps the log here.
kiv = os.path.join(home, "kiv", "kiv")
os.makedirs(os.path.dirname(kiv))
shutil.copy(args.kiv, kiv)

if args.protocol == "uci":
    check(engineNest.is_uci(kiv), "pychess's protocol probe takes Kiv for a UCI engine")
else:
    check(engineNest.is_cecp(kiv), "pychess's protocol probe takes Kiv for an xboard engine")

discoverer = engineNest.EngineDiscoverer()
discoverer.engines = []
discoverer.addEngine("Kiv", kiv, args.protocol, None, None)
# Only Kiv is discovered, not the other engines installed on the machine.
find_engines = discoverer.pre_discover


def pre_discover():
    find_engines()
    discoverer.toBeRechecked = {k: v for k, v in discoverer.toBeRechecked.items() if k == "Kiv"}


discoverer.pre_discover = pre_discover
loop = asyncio.new_event_loop()
asyncio.set_event_loop(loop)
discovered = asyncio.Event()
discoverer.connect("all_engines_discovered", lambda *_: discovered.set())
discoverer.discover()
loop.run_until_complete(asyncio.wait_for(discovered.wait(), 60))
engine = discoverer.getEngineByName("Kiv")
check(engine is not None, "discovery keeps Kiv in the engine list")
if engine is None:
    sys.exit(1)
options = [option["name"] for option in engine.get("options", [])]
# xboard sets the hash and the threads with commands of its own.
wanted = ["Hash", "Threads", "OwnBook"] if args.protocol == "uci" else ["OwnBook", "Move Overhead"]
check(all(name in options for name in wanted), f"options read: {options}")
check(engine in discoverer.getAnalyzers(), "Kiv is listed among the analysers")
if args.syzygy:
    syzygy = [o for o in engine.get("options", []) if o["name"] == "SyzygyPath"]
    check(len(syzygy) == 1, "Kiv offers the SyzygyPath option")
    for option in syzygy:
        option["value"] = os.path.abspath(args.syzygy)


async def analyse():
    analyzer = await discoverer.initAnalyzerEngine(engine, ANALYZING, NORMALCHESS)
    lines = []
    analyzer.connect("analyze", lambda _, analysis: lines.extend(a for a in analysis if a))
    ready = asyncio.Event()
    analyzer.start(ready, set())
    await ready.wait()
    board = Board(setup=args.fen)
    analyzer.setBoard(board)
    await asyncio.sleep(args.seconds)
    analyzer.kill(0)
    return board, lines


board, lines = loop.run_until_complete(analyse())
check(len(lines) > 0, f"{len(lines)} analysis lines of the FEN {args.fen}")
bad = []
for ply, moves, score, depth, nps in lines:
    try:
        parseAny(board, moves[0])
    except Exception:
        bad.append(" ".join(moves))
check(not bad, "every line starts with a legal move of the FEN" + (f" (not: {bad[:3]})" if bad else ""))
if lines:
    ply, moves, score, depth, nps = lines[-1]
    print(f"      last line: depth {depth} score {score} pv {' '.join(moves)}")
if args.syzygy:
    import re
    log = open(os.path.join(home, "kiv", "Kiv.log"), errors="replace").read()
    check("Syzygy tables of up to" in log, "Kiv's log shows the tables loaded: " +
          "".join(re.findall(r"(Found [^\n]*)", log)[:1]))
    hits = [int(h) for h in re.findall(r" tbhits (\d+)", log)]
    check(hits and max(hits) > 0, f"table hits in Kiv's lines, up to {max(hits) if hits else 0}")


async def play(strength):
    player = await discoverer.initPlayerEngine(engine, WHITE if board.color == 0 else BLACK, strength, NORMALCHESS,
                                               secs=60, incr=0.6)
    ready = asyncio.Event()
    player.start(ready, set())
    await ready.wait()
    player.setBoard(board, search=False)
    move = await player.makeMove(board, None, None)
    sent = dict(player.optionsToBeSent)
    player.kill(0)
    return move, sent


if args.strength is not None and args.protocol == "uci":
    from pychess.Utils.const import WHITE, BLACK
    from pychess.Utils.logic import validate
    engine_options = {o["name"]: o for o in engine.get("options", [])}
    check("UCI_LimitStrength" in engine_options and "UCI_Elo" in engine_options,
          "the options UCI_LimitStrength and UCI_Elo are listed")
    low, high = int(engine_options["UCI_Elo"]["min"]), int(engine_options["UCI_Elo"]["max"])
    move, sent = loop.run_until_complete(play(args.strength))
    expected = int(low + args.strength * (high - low) / 20)
    check(sent.get("UCI_LimitStrength") is True and sent.get("UCI_Elo") == expected,
          f"pychess sets UCI_LimitStrength and UCI_Elo {expected} for difficulty {args.strength}: {sent}")
    check(move is not None and validate(board, move), f"Kiv plays the legal move {move} at difficulty {args.strength}")
    log = open(os.path.join(os.path.dirname(kiv), "Kiv.log"), errors="replace").read()
    check(f"Strength {expected} Elo:" in log, f"Kiv's log shows its search at {expected} Elo")


async def chess960_game(number):
    # pychess's own opening book stays out: every move is Kiv's.
    conf.set("book_depth_max", 0)
    game = GameModel(TimeModel(60, 1), variant=FischerandomBoard)
    white = await discoverer.initPlayerEngine(engine, WHITE, 20, FischerandomBoard, 60, 1)
    black = await discoverer.initPlayerEngine(engine, BLACK, 20, FischerandomBoard, 60, 1)
    game.setPlayers([white, black])
    # As pychess's game start does for variants that need it: both engines
    # are told the start position.
    for player in (white, black):
        player.setOptionInitialBoard(game)
    ended = asyncio.Event()
    reasons = []
    game.connect("game_ended", lambda model, reason: (reasons.append(reason), ended.set()))
    game.start()
    try:
        await asyncio.wait_for(ended.wait(), 1200)
    except asyncio.TimeoutError:
        pass
    start = game.boards[0].asFen()
    plies = len(game.moves)
    castlings = sum(1 for m in game.moves if m.flag in (QUEEN_CASTLE, KING_CASTLE))
    with open(os.path.join(home, f"chess960_{number}.pgn"), "w") as out:
        pgn.save(out, game)
    return start, plies, castlings, game.status, reasons[0] if reasons else None


if args.chess960:
    from pychess.Utils.const import QUEEN_CASTLE, KING_CASTLE, WON_ADJUDICATION, WHITE_ENGINE_DIED, \
        BLACK_ENGINE_DIED, WON_CALLFLAG, DRAW_CALLFLAG, UNKNOWN_REASON
    total_castlings = 0
    for number in range(args.chess960):
        start, plies, castlings, status, reason = loop.run_until_complete(chess960_game(number))
        total_castlings += castlings
        print(f"      game {number + 1}: {start}, {plies} plies, {castlings} castlings, "
              f"result {reprResult[status]}, reason {reason}")
        check(reason is not None and reason not in (WON_ADJUDICATION, WHITE_ENGINE_DIED, BLACK_ENGINE_DIED,
                                                  WON_CALLFLAG, DRAW_CALLFLAG, UNKNOWN_REASON),
              f"Chess960 game {number + 1} ended on the board (no invalid move, no dead engine, no flag)")
        check(plies >= 20, f"Chess960 game {number + 1} ran {plies} plies")
    check(total_castlings > 0, f"{total_castlings} castlings in the Chess960 games")
print(f"files in {home}")
sys.exit(1 if failures else 0)
