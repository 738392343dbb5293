// Deflate (RFC 1951) with the fixed Huffman codes and greedy LZ77 matching
// over hash chains, wrapped as a zlib stream. The pictures we write are
// large flat areas, which this compresses to a few percent of their size; a
// dynamic-code encoder would gain little more.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "art/png.h"

namespace {

constexpr int WINDOW = 32768;
constexpr int MIN_MATCH = 3;
constexpr int MAX_MATCH = 258;
constexpr int MAX_CHAIN = 64;  // candidates tried per position
constexpr int HASH_BITS = 15;
constexpr int END_OF_BLOCK = 256;

constexpr std::array<int, 29> LENGTH_BASE = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                             15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> LENGTH_EXTRA = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> DISTANCE_BASE = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> DISTANCE_EXTRA = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Bits go out least significant first; Huffman codes are sent from their
// most significant bit, so they are reversed on the way in.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      bit((value >> i) & 1u);
    }
  }

  void code(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) {
      bit((code >> i) & 1u);
    }
  }

  void flush() {
    if (used_ > 0) {
      out_.push_back(static_cast<std::uint8_t>(acc_));
      acc_ = 0;
      used_ = 0;
    }
  }

 private:
  void bit(std::uint32_t b) {
    acc_ |= b << used_;
    if (++used_ == 8) flush();
  }

  std::vector<std::uint8_t>& out_;
  std::uint32_t acc_ = 0;
  int used_ = 0;
};

// The fixed literal/length code of RFC 1951 section 3.2.6.
void put_symbol(BitWriter& w, int symbol) {
  if (symbol < 144) {
    w.code(0x30 + symbol, 8);
  } else if (symbol < 256) {
    w.code(0x190 + (symbol - 144), 9);
  } else if (symbol < 280) {
    w.code(symbol - 256, 7);
  } else {
    w.code(0xC0 + (symbol - 280), 8);
  }
}

void put_match(BitWriter& w, int length, int distance) {
  int li = static_cast<int>(LENGTH_BASE.size()) - 1;
  while (LENGTH_BASE[li] > length) --li;
  put_symbol(w, 257 + li);
  w.bits(length - LENGTH_BASE[li], LENGTH_EXTRA[li]);
  int di = static_cast<int>(DISTANCE_BASE.size()) - 1;
  while (DISTANCE_BASE[di] > distance) --di;
  w.code(di, 5);
  w.bits(distance - DISTANCE_BASE[di], DISTANCE_EXTRA[di]);
}

std::uint32_t hash3(const std::uint8_t* p) {
  const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
  return (v * 2654435761u) >> (32 - HASH_BITS);
}

std::uint32_t adler32(const std::vector<std::uint8_t>& data) {
  constexpr std::uint32_t MOD = 65521;
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : data) {
    a = (a + byte) % MOD;
    b = (b + a) % MOD;
  }
  return (b << 16) | a;
}

}  // namespace

namespace png {

std::vector<std::uint8_t> zlib_compress(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out = {0x78, 0x01};  // deflate, 32 KiB window, no dictionary
  BitWriter w(out);
  w.bits(1, 1);  // the only block is the last
  w.bits(1, 2);  // fixed Huffman codes

  const int n = static_cast<int>(data.size());
  std::vector<int> head(1 << HASH_BITS, -1);
  std::vector<int> prev(WINDOW, -1);
  const auto insert = [&](int pos) {
    if (pos + MIN_MATCH > n) return;
    const std::uint32_t h = hash3(&data[pos]);
    prev[pos % WINDOW] = head[h];
    head[h] = pos;
  };

  int pos = 0;
  while (pos < n) {
    int best_length = 0, best_distance = 0;
    if (pos + MIN_MATCH <= n) {
      const int limit = std::min(MAX_MATCH, n - pos);
      int candidate = head[hash3(&data[pos])];
      for (int tries = 0; candidate >= 0 && pos - candidate <= WINDOW && tries < MAX_CHAIN;
           ++tries) {
        int length = 0;
        while (length < limit && data[candidate + length] == data[pos + length]) ++length;
        if (length > best_length) {
          best_length = length;
          best_distance = pos - candidate;
          if (length == limit) break;
        }
        const int older = prev[candidate % WINDOW];
        if (older >= candidate) break;  // the slot was reused by a newer position
        candidate = older;
      }
    }
    if (best_length >= MIN_MATCH) {
      put_match(w, best_length, best_distance);
      for (int i = 0; i < best_length; ++i) insert(pos + i);
      pos += best_length;
    } else {
      put_symbol(w, data[pos]);
      insert(pos);
      ++pos;
    }
  }
  put_symbol(w, END_OF_BLOCK);
  w.flush();

  const std::uint32_t check = adler32(data);
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(check >> shift));
  }
  return out;
}

}  // namespace png
