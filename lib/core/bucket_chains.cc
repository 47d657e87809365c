/*
 * Picks the bucket count of a chained hash map from a fixed list of primes in ascending order.
 */
#include "core/bucket_chains.h"

#include <algorithm>
#include <iterator>

namespace zuk {
namespace {

constexpr std::size_t PRIMES[] = {53ul,         97ul,         193ul,        389ul,       769ul,       1543ul,
                                  3079ul,       6151ul,       12289ul,      24593ul,     49157ul,     98317ul,
                                  196613ul,     393241ul,     786433ul,     1572869ul,   3145739ul,   6291469ul,
                                  12582917ul,   25165843ul,   50331653ul,   100663319ul, 201326611ul, 402653189ul,
                                  805306457ul,  1610612741ul, 3221225473ul, 4294967291ul};

}  // namespace

std::size_t bucketPrimeNotBelow(std::size_t n) {
  // lower_bound needs the list ascending and gives the first prime not below n, so n = 100 passes
  // 97 and yields 193, while n = 53 yields 53.
  const std::size_t* found = std::lower_bound(std::begin(PRIMES), std::end(PRIMES), n);
  // Only an n above the last prime reaches the end; it then gets the largest prime, fewer buckets
  // than asked.
  return found == std::end(PRIMES) ? PRIMES[std::size(PRIMES) - 1] : *found;
}

}  // namespace zuk
