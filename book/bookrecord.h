// The value stored in the book for a position: the results of the games in
// which it arose, from the view of the side that moved into it. On disk it is
// five little-endian 32-bit ints in field order (20 bytes).
#pragma once

#include <cstdint>

struct BookRecord {
    int32_t wins;
    int32_t losses;
    int32_t draws;
    int32_t eloSum;    // ratings of the mover, read as unsigned
    int32_t eloCount;  // games that added to eloSum
};

constexpr int BookRecordSize = 20;

inline void EncodeBookRecord(const BookRecord& r, unsigned char bytes[BookRecordSize]) {
    const int32_t fields[5] = {r.wins, r.losses, r.draws, r.eloSum, r.eloCount};
    for (int f = 0; f < 5; f++)
        for (int i = 0; i < 4; i++)
            bytes[4 * f + i] = static_cast<unsigned char>(static_cast<uint32_t>(fields[f]) >> (8 * i));
}

inline BookRecord DecodeBookRecord(const unsigned char bytes[BookRecordSize]) {
    int32_t fields[5];
    for (int f = 0; f < 5; f++) {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++) v |= uint32_t(bytes[4 * f + i]) << (8 * i);
        fields[f] = static_cast<int32_t>(v);
    }
    return {fields[0], fields[1], fields[2], fields[3], fields[4]};
}

// Games the record counts.
inline uint32_t BookGames(const BookRecord& r) {
    return uint32_t(r.wins) + uint32_t(r.losses) + uint32_t(r.draws);
}

// Adds the games and ratings of b into a. Counts stop at the largest int
// instead of wrapping. Ratings are added only while their sum fits in 32
// unsigned bits; beyond that the larger sample of the two stands for both,
// so the average rating stays right.
inline void AddBookRecord(BookRecord& a, const BookRecord& b) {
    auto add = [](int32_t x, int32_t y) {
        int64_t sum = int64_t(x) + y;
        return static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum < 0 ? 0 : sum);
    };
    a.wins = add(a.wins, b.wins);
    a.losses = add(a.losses, b.losses);
    a.draws = add(a.draws, b.draws);
    uint64_t elo = uint64_t(uint32_t(a.eloSum)) + uint32_t(b.eloSum);
    if (elo <= UINT32_MAX) {
        a.eloSum = static_cast<int32_t>(static_cast<uint32_t>(elo));
        a.eloCount = add(a.eloCount, b.eloCount);
    } else if (uint32_t(b.eloCount) > uint32_t(a.eloCount)) {
        a.eloSum = b.eloSum;
        a.eloCount = b.eloCount;
    }
}
