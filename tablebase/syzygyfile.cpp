// Syzygy file names and the structure of a table file's header: the men it
// lists, the decoding tables of each of its parts, and where its index,
// size and data sections lie, which gives the length the file must have.
#include "tablebase/syzygyfile.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Piece letters of a name, in the order a side lists them, and by type.
constexpr char NameOrder[] = "QRBNP";
constexpr char TypeLetters[] = "PNBRQK";  // pawn = 0 ... king = 5
constexpr int PawnType = 0, KingType = 5;

constexpr unsigned char WdlMagic[4] = {0x71, 0xe8, 0x23, 0x5d};
constexpr unsigned char DtzMagic[4] = {0xd7, 0x66, 0x0c, 0xa5};
constexpr unsigned char FlagSplit = 1, FlagPawns = 2;                 // byte 4 of the file
constexpr unsigned char PartSingleValue = 0x80, PartMapped = 2, PartWideMap = 16;  // a part's first byte

constexpr uint64_t ChecksumBytes = 16;
constexpr uint64_t AlignLine(uint64_t offset) { return (offset + 63) & ~uint64_t(63); }

// Headers code a man as 1 + type for the name's first side, 9 + type for
// the second.
constexpr int ManCode(int side, int type) { return 8 * side + 1 + type; }

constexpr uint64_t Binomial(int n, int k) {
    if (k < 0 || k > n) return 0;
    uint64_t b = 1;
    for (int i = 1; i <= k; i++) b = b * static_cast<uint64_t>(n - k + i) / static_cast<uint64_t>(i);
    return b;
}

// The ranks of the squares a leading pawn may stand on, file a to d, in the
// order the tables number pawn placements: the placements of k leading
// pawns whose foremost stands on a file are counted by summing
// Binomial(rank, k - 1) over that file's squares.
constexpr int LeadingPawnRank[4][6] = {
    {47, 45, 43, 41, 39, 37}, {35, 33, 31, 29, 27, 25}, {23, 21, 19, 17, 15, 13}, {11, 9, 7, 5, 3, 1}};

constexpr uint64_t LeadingPawnPlacements(int pawns, int file) {
    uint64_t sum = 0;
    for (int rank : LeadingPawnRank[file]) sum += pawns == 1 ? 1 : Binomial(rank, pawns - 1);
    return sum;
}

// The outcomes a win/draw/loss table stores: 0 (loss) to 4 (win).
constexpr unsigned MostWdlValue = 4;

// Placements of the first group of men of a table without pawns: three
// unique men, or the two kings when no other man is alone of its kind.
constexpr uint64_t ThreeUniquePlacements = 31332, TwoKingPlacements = 462;

// The header as a byte stream; a read past what was read of the file ends
// the check.
struct Cursor {
    const unsigned char* data;
    size_t size;
    size_t at = 0;
    bool over = false;

    unsigned Byte(size_t offset) {
        if (at + offset >= size) {
            over = true;
            return 0;
        }
        return data[at + offset];
    }
    unsigned Word(size_t offset) { return Byte(offset) | Byte(offset + 1) << 8; }
    uint32_t Long(size_t offset) { return Word(offset) | static_cast<uint32_t>(Word(offset + 2)) << 16; }
    void AlignWord() { at += at & 1; }
};

// One part's share of the index, size and data sections.
struct PartSizes {
    uint64_t index = 0, sizes = 0, data = 0;
    // For the index check: positions, index bits, blocks with data and in all.
    uint64_t positions = 0;
    unsigned indexBits = 0;
    uint64_t blocks = 0, allBlocks = 0;
};

// The men of one part as its header lists them.
struct PartMen {
    int code[SyzygyMaxTableMen];
    int order, secondOrder;  // where the first group(s) stand among the groups; 15 for none
};

// The number of positions of a part: the product of the placements of its
// groups of men, each group placed in the order the part's header gives.
// 0 when the order names no group.
uint64_t PieceTableSize(const PartMen& m, int men, int firstGroup) {
    int group[SyzygyMaxTableMen] = {};
    group[0] = firstGroup;
    for (int i = firstGroup; i < men; i += group[i])
        for (int j = i; j < men && m.code[j] == m.code[i]; j++) group[i]++;
    uint64_t size = 1;
    bool placed = false;
    int free = 64 - group[0];
    for (int i = firstGroup, k = 0; i < men || k == m.order; k++) {
        if (k == m.order) {
            size *= firstGroup == 3 ? ThreeUniquePlacements : TwoKingPlacements;
            placed = true;
        } else {
            size *= Binomial(free, group[i]);
            free -= group[i];
            i += group[i];
        }
    }
    return placed ? size : 0;
}

uint64_t PawnTableSize(const PartMen& m, int men, int leading, int others, int file) {
    int group[SyzygyMaxTableMen] = {};
    group[0] = leading;
    if (others) group[leading] = others;
    for (int i = leading + others; i < men; i += group[i])
        for (int j = i; j < men && m.code[j] == m.code[i]; j++) group[i]++;
    int i = leading + (m.secondOrder < 15 ? group[leading] : 0);
    int free = 64 - i;
    uint64_t size = 1;
    int placed = 0;
    for (int k = 0; i < men || k == m.order || k == m.secondOrder; k++) {
        if (k == m.order) {
            size *= LeadingPawnPlacements(leading, file);
            placed++;
        } else if (k == m.secondOrder) {
            size *= Binomial(48 - leading, group[leading]);
            placed++;
        } else {
            size *= Binomial(free, group[i]);
            free -= group[i];
            i += group[i];
        }
    }
    return placed == (others ? 2 : 1) ? size : 0;
}

// A material text such as "KRvKB" from the codes of a part's men.
std::string MaterialOf(const int* codes, int men) {
    std::string side[2];
    for (char letter : std::string("K") + NameOrder)
        for (int s = 0; s < 2; s++)
            for (int i = 0; i < men; i++)
                if (codes[i] == ManCode(s, static_cast<int>(std::string(TypeLetters).find(letter))))
                    side[s] += letter;
    return side[0] + "v" + side[1];
}

// Reads a part's men from the nibbles (low for side 0 of the part, high for
// side 1) after the order bytes; an error text when they are not the
// name's, or when the men its first group needs do not come first.
std::string ReadMen(Cursor& c, const SyzygyName& name, int orderBytes, int nibble, int firstGroup,
                    int firstCode, int secondGroup, int secondCode, PartMen* m) {
    int shift = 4 * nibble;
    m->order = (c.Byte(0) >> shift) & 15;
    m->secondOrder = orderBytes == 2 ? (c.Byte(1) >> shift) & 15 : 15;
    for (int i = 0; i < name.men; i++) m->code[i] = (c.Byte(orderBytes + i) >> shift) & 15;
    if (c.over) return {};
    int count[16] = {};
    for (int i = 0; i < name.men; i++) count[m->code[i]]++;
    for (int s = 0; s < 2; s++)
        for (int t = 0; t < 6; t++)
            if (count[ManCode(s, t)] != name.count[s][t]) {
                for (int i = 0; i < name.men; i++)
                    if (m->code[i] == 0 || m->code[i] == 7 || m->code[i] == 8 || m->code[i] == 15)
                        return "its header lists no valid men";
                return "it holds the men of " + MaterialOf(m->code, name.men) + ", not " + name.material;
            }
    for (int i = 0; i < firstGroup + secondGroup; i++) {
        bool fits = firstCode ? m->code[i] == (i < firstGroup ? firstCode : secondCode)
                              : count[m->code[i]] == 1;  // a unique man
        if (!fits) return "its header is damaged (the men of its first group)";
    }
    return {};
}

// Checks a part's decoding tables and gives its sizes; false when they are
// damaged. positions is the number of positions of the part.
bool ReadPart(Cursor& c, uint64_t positions, bool wdl, PartSizes* sizes, unsigned* flags) {
    *flags = c.Byte(0);
    if (*flags & PartSingleValue) {
        const unsigned value = c.Byte(1);
        c.at += 2;  // the flags and the one value
        return !c.over && (!wdl || value <= MostWdlValue);
    }
    const unsigned blockBits = c.Byte(1), indexBits = c.Byte(2), extraBlocks = c.Byte(3);
    const uint32_t blocks = c.Long(4);
    const unsigned longest = c.Byte(8), shortest = c.Byte(9);
    if (c.over || blockBits < 1 || blockBits > 31 || indexBits < 1 || indexBits > 63 || blocks < 1 ||
        shortest < 1 || longest < shortest || longest > 32)
        return false;
    const size_t lengths = longest - shortest + 1;
    const unsigned symbols = c.Word(10 + 2 * lengths);
    if (c.over || symbols < 1 || symbols > 4096) return false;
    for (size_t l = 0; l < lengths; l++)
        if (c.Word(10 + 2 * l) > symbols) return false;
    // Each symbol is a value or a pair of symbols; the library expands them
    // recursively, so the pairs must not loop.
    const size_t patterns = 12 + 2 * lengths;
    std::vector<int> left(symbols), right(symbols);
    for (unsigned s = 0; s < symbols; s++) {
        unsigned b0 = c.Byte(patterns + 3 * s), b1 = c.Byte(patterns + 3 * s + 1), b2 = c.Byte(patterns + 3 * s + 2);
        right[s] = static_cast<int>(b2 << 4 | b1 >> 4);
        left[s] = static_cast<int>((b1 & 15) << 8 | b0);
        // A value: of a win/draw/loss table, one of its five outcomes.
        if (right[s] == 0xfff) {
            if (wdl && static_cast<unsigned>(left[s]) > MostWdlValue) return false;
            continue;
        }
        if (static_cast<unsigned>(left[s]) >= symbols || static_cast<unsigned>(right[s]) >= symbols) return false;
    }
    if (c.over) return false;
    std::vector<char> state(symbols, 0);  // 0 new, 1 being expanded, 2 done
    for (unsigned start = 0; start < symbols; start++) {
        std::vector<std::pair<int, int>> stack{{static_cast<int>(start), 0}};
        while (!stack.empty()) {
            auto& [s, step] = stack.back();
            if (step == 0) {
                if (state[s] == 2) {
                    stack.pop_back();
                    continue;
                }
                if (state[s] == 1) return false;
                state[s] = 1;
            }
            if (right[s] == 0xfff || step == 2) {
                state[s] = 2;
                stack.pop_back();
                continue;
            }
            int child = step == 0 ? left[s] : right[s];
            step++;
            if (state[child] == 1) return false;
            if (state[child] == 0) stack.push_back({child, 0});
        }
    }
    c.at += patterns + 3 * symbols + (symbols & 1);
    sizes->index = 6 * ((positions + (uint64_t(1) << indexBits) - 1) >> indexBits);
    sizes->sizes = 2 * (uint64_t(blocks) + extraBlocks);
    sizes->data = uint64_t(blocks) << blockBits;
    sizes->positions = positions;
    sizes->indexBits = indexBits;
    sizes->blocks = blocks;
    sizes->allBlocks = uint64_t(blocks) + extraBlocks;
    return true;
}

// Steps over the value maps of a part of a distance-to-zero table.
void SkipMaps(Cursor& c, unsigned flags) {
    if (!(flags & PartMapped)) return;
    if (flags & PartWideMap) {
        c.AlignWord();
        for (int i = 0; i < 4 && !c.over; i++) c.at += 2 + 2 * c.Word(0);
    } else {
        for (int i = 0; i < 4 && !c.over; i++) c.at += 1 + c.Byte(0);
    }
}

// The library finds the block of a position from the index entry of its
// stretch of 2^indexBits positions (a block and an offset into it, for the
// stretch's middle) and walks the block sizes from there; an entry or size
// that is wrong sends it beyond the data. Each entry must name the block
// and offset the sizes give its middle, and the blocks with data must hold
// every position, no more.
bool IndexFits(const PartSizes& p, const std::vector<unsigned char>& index, const std::vector<unsigned char>& sizes) {
    std::vector<uint64_t> start(p.allBlocks + 1, 0);
    for (uint64_t b = 0; b < p.allBlocks; b++) start[b + 1] = start[b] + (sizes[2 * b] | sizes[2 * b + 1] << 8) + 1;
    if (start[p.blocks] != p.positions) return false;
    const uint64_t stretch = uint64_t(1) << p.indexBits;
    for (uint64_t i = 0; 6 * i < index.size(); i++) {
        const unsigned char* e = &index[6 * i];
        uint64_t block = e[0] | e[1] << 8 | e[2] << 16 | uint64_t(e[3]) << 24, offset = e[4] | e[5] << 8;
        uint64_t middle = i * stretch + stretch / 2;
        if (block >= p.allBlocks || (middle < p.positions && start[block] + offset != middle)) return false;
    }
    return true;
}

}  // namespace

bool ParseSyzygyName(const std::string& fileName, SyzygyName* name) {
    size_t dot = fileName.find('.');
    if (dot == std::string::npos) return false;
    std::string extension = fileName.substr(dot);
    if (extension != ".rtbw" && extension != ".rtbz") return false;
    std::string material = fileName.substr(0, dot);
    size_t v = material.find('v');
    if (v == std::string::npos || material[0] != 'K' || v + 1 >= material.size() || material[v + 1] != 'K')
        return false;
    SyzygyName parsed{material, extension == ".rtbz", 0, {}};
    std::string sides[2] = {material.substr(1, v - 1), material.substr(v + 2)};
    std::vector<int> ranks[2];
    for (int s = 0; s < 2; s++) {
        parsed.count[s][KingType] = 1;
        for (char letter : sides[s]) {
            const char* at = std::find(NameOrder, NameOrder + 5, letter);
            if (at == NameOrder + 5) return false;
            int rank = static_cast<int>(at - NameOrder);
            if (!ranks[s].empty() && rank < ranks[s].back()) return false;
            ranks[s].push_back(rank);
            parsed.count[s][std::string(TypeLetters).find(letter)]++;
        }
    }
    parsed.men = static_cast<int>(material.size()) - 1;
    // The library looks for the side with more men first, and with as many
    // the side with the stronger men.
    if (parsed.men > SyzygyMaxTableMen || parsed.men < 3 || ranks[0].size() < ranks[1].size() ||
        (ranks[0].size() == ranks[1].size() && ranks[0] > ranks[1]))
        return false;
    *name = parsed;
    return true;
}

std::string SyzygyFileFault(const SyzygyName& name, uint64_t fileSize, const SyzygyReader& read,
                            uint64_t* dataStart) {
    std::vector<unsigned char> start(static_cast<size_t>(std::min<uint64_t>(fileSize, SyzygyHeaderBytes)));
    if (!read(0, start.size(), start.data())) return "it cannot be read";
    const unsigned char* header = start.data();
    const size_t headerSize = start.size();
    const bool wdl = !name.dtz;
    const bool wholeFile = headerSize >= fileSize;
    if (fileSize < 5 || headerSize < 5) return "too short to be a table (" + std::to_string(fileSize) + " bytes)";
    if (!std::equal(header, header + 4, wdl ? WdlMagic : DtzMagic))
        return std::string("not a ") + (wdl ? "WDL" : "DTZ") + " table (its magic number is wrong)";
    const bool pawns = name.count[0][PawnType] + name.count[1][PawnType] > 0;
    bool symmetric = true;
    for (int t = 0; t < 6; t++) symmetric = symmetric && name.count[0][t] == name.count[1][t];
    if (((header[4] & FlagPawns) != 0) != pawns || (wdl && ((header[4] & FlagSplit) != 0) == symmetric))
        return "its header does not fit a table of " + name.material;

    Cursor c{header, headerSize, 5};
    auto damaged = [](const std::string& what) { return "its header is damaged (" + what + ")"; };
    // The header runs on beyond what was read of the file.
    auto pastEnd = [&](const std::string& what) {
        return wholeFile ? "cut short (" + std::to_string(fileSize) + " bytes)" : damaged(what);
    };
    const int sides = wdl ? 2 : 1;
    const int files = pawns ? 4 : 1;
    uint64_t positions[4][2] = {};
    if (!pawns) {
        int unique = 0;
        for (int s = 0; s < 2; s++)
            for (int t = 0; t < 6; t++) unique += name.count[s][t] == 1;
        const int firstGroup = unique >= 3 ? 3 : 2;
        for (int side = 0; side < sides; side++) {
            PartMen m;
            std::string fault = ReadMen(c, name, 1, side, firstGroup, 0, 0, 0, &m);
            if (c.over) return pastEnd("the list of men");
            if (!fault.empty()) return fault;
            positions[0][side] = PieceTableSize(m, name.men, firstGroup);
            if (!positions[0][side]) return damaged("the order of its men");
        }
        c.at += name.men + 1;
    } else {
        const int lead = name.count[1][PawnType] > 0 &&
                                 (name.count[0][PawnType] == 0 || name.count[1][PawnType] < name.count[0][PawnType])
                             ? 1
                             : 0;
        const int leading = name.count[lead][PawnType], others = name.count[lead ^ 1][PawnType];
        const int orderBytes = others ? 2 : 1;
        for (int f = 0; f < 4; f++) {
            for (int side = 0; side < sides; side++) {
                PartMen m;
                std::string fault = ReadMen(c, name, orderBytes, side, leading, ManCode(lead, PawnType), others,
                                            ManCode(lead ^ 1, PawnType), &m);
                if (c.over) return pastEnd("the list of men");
                if (!fault.empty()) return fault;
                positions[f][side] = PawnTableSize(m, name.men, leading, others, f);
                if (!positions[f][side]) return damaged("the order of its men");
            }
            c.at += name.men + orderBytes;
        }
    }
    c.AlignWord();

    const int halves = wdl && !symmetric ? 2 : 1;
    std::vector<PartSizes> parts;
    std::vector<unsigned> partFlags;
    for (int f = 0; f < files; f++)
        for (int half = 0; half < halves; half++) {
            PartSizes sizes;
            unsigned flags = 0;
            if (!ReadPart(c, positions[f][half], wdl, &sizes, &flags))
                return c.over ? pastEnd("its decoding tables") : damaged("its decoding tables");
            parts.push_back(sizes);
            partFlags.push_back(flags);
        }
    if (name.dtz) {
        for (unsigned flags : partFlags) SkipMaps(c, flags);
        if (c.over) return pastEnd("its value maps");
        c.AlignWord();
    }

    // The sections, each block of data on a line of 64 bytes; the file
    // ends with padding to a line and the generator's 16-byte checksum.
    uint64_t end = c.at;
    for (const PartSizes& p : parts) end += p.index;
    for (const PartSizes& p : parts) end += p.sizes;
    if (dataStart) *dataStart = AlignLine(end);
    for (const PartSizes& p : parts) end = AlignLine(end) + p.data;
    const uint64_t size = AlignLine(end) + ChecksumBytes;
    if (fileSize < size)
        return "cut short (" + std::to_string(fileSize) + " of the " + std::to_string(size) + " bytes its header gives)";
    if (fileSize > size)
        return "longer than its header gives (" + std::to_string(fileSize) + " bytes, not " + std::to_string(size) + ")";

    uint64_t indexAt = c.at, sizesAt = indexAt, checked = 0;
    for (const PartSizes& p : parts) sizesAt += p.index, checked += p.index + p.sizes;
    if (checked > SyzygyCheckedSections) return {};
    for (const PartSizes& p : parts) {
        std::vector<unsigned char> index(p.index), sizes(p.sizes);
        if (!read(indexAt, index.size(), index.data()) || !read(sizesAt, sizes.size(), sizes.data()))
            return "it cannot be read";
        if (p.allBlocks && !IndexFits(p, index, sizes)) return "its index is damaged";
        indexAt += p.index;
        sizesAt += p.sizes;
    }
    return {};
}
