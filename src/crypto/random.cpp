/*
 * Fills a string with bytes from OpenSSL's RAND_bytes, raising when the count exceeds INT_MAX or
 * the generator fails; a count of zero returns an empty string without calling it.
 */
#include "crypto/random.h"

#include <openssl/rand.h>

#include <climits>
#include <stdexcept>

namespace tavora {

std::string RandomBytes(size_t count) {
  std::string out(count, '\0');
  if (count == 0) return out;
  if (count > static_cast<size_t>(INT_MAX) ||
      RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
    throw std::runtime_error("The random generator is not available.");
  return out;
}

}  // namespace tavora
