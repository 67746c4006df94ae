/*
 * Decides whether a JSON reply goes out gzip-coded, and compresses it with zlib in a single
 * deflate call. CompressJsonAnswer is the entry point. It filters replies by kind and size, adds
 * Vary, asks AcceptsGzip about the request's Accept-Encoding, and swaps in the packed body only
 * when that body is smaller. AcceptsGzip splits the header value with SplitList and weighs each
 * entry with EntryWeight and ParseWeight.
 */
#include "http/content_coding.h"

#include <zlib.h>

#include <vector>

#include "common/text.h"

namespace tavora {
namespace {

// Level for JSON answers: they are built afresh for every request, so speed counts more than
// the last few percent of size. Level 1 packs the 317 KB state snapshot of a 200,000-sale shop
// to 25 KB in about a millisecond (README, Performance).
constexpr int kJsonGzipLevel = 1;

std::vector<std::string_view> SplitList(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The <= keeps a final empty part, so "a," gives "a" and "", and an empty text gives one empty
  // part; params[0] in AcceptsGzip therefore always exists.
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// A qvalue: "0", "0.5", "1", "1.000"; nullopt for anything else.
std::optional<double> ParseWeight(std::string_view text) {
  if (text.empty() || (text[0] != '0' && text[0] != '1')) return std::nullopt;
  if (text.size() == 1) return text[0] == '1' ? 1.0 : 0.0;
  // At most three decimals are allowed: "0.125" fits in 5 characters but "0.1250" does not, and
  // after a leading 1 only zeros are accepted.
  if (text[1] != '.' || text.size() > 5) return std::nullopt;
  double weight = text[0] == '1' ? 1.0 : 0.0, scale = 0.1;
  for (char c : text.substr(2)) {
    if (c < '0' || c > '9' || (text[0] == '1' && c != '0')) return std::nullopt;
    weight += (c - '0') * scale;
    scale /= 10;
  }
  return weight;
}

// The weight of one "coding;q=..." entry: 1 without a weight, 0 when the weight is unreadable.
double EntryWeight(const std::vector<std::string_view>& params) {
  double weight = 1.0;
  for (size_t i = 1; i < params.size(); ++i) {
    const std::string param = Trim(params[i]);
    if (param.size() < 2 || LowerAscii(param.substr(0, 2)) != "q=") continue;
    // A later q= parameter replaces an earlier one; "gzip;q=abc" weighs 0 and so refuses.
    weight = ParseWeight(param.substr(2)).value_or(0.0);
  }
  return weight;
}

bool IsJson(const std::string& content_type) {
  return StartsWith(LowerAscii(content_type), "application/json");
}

bool HasHeader(const TApiReply& reply, const std::string& name) {
  const std::string wanted = LowerAscii(name);
  for (const auto& [key, value] : reply.headers)
    if (LowerAscii(key) == wanted) return true;
  return false;
}

}  // namespace

bool AcceptsGzip(std::string_view accept_encoding) {
  std::optional<double> gzip, any;
  for (std::string_view entry : SplitList(accept_encoding, ',')) {
    const std::vector<std::string_view> params = SplitList(entry, ';');
    const std::string coding = LowerAscii(Trim(params[0]));
    // Only the first gzip or x-gzip entry and the first "*" entry count; "*;q=0, gzip" accepts,
    // because the gzip entry weighs 1 and is preferred over "*".
    if ((coding == "gzip" || coding == "x-gzip") && !gzip) gzip = EntryWeight(params);
    if (coding == "*" && !any) any = EntryWeight(params);
  }
  return gzip.value_or(any.value_or(0.0)) > 0.0;
}

std::optional<std::string> Gzip(std::string_view data, int level) {
  z_stream stream{};
  // 15 + 16: the largest window, with the gzip header and trailer.
  if (deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::nullopt;
  // deflateBound gives the largest possible output for this input, so the single Z_FINISH call has
  // room to finish the stream.
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return std::nullopt;
  return out;
}

void CompressJsonAnswer(const TApiRequest& request, TApiReply& reply) {
  if (reply.plain || reply.encoded || !reply.file_path.empty() || !IsJson(reply.content_type) ||
      reply.body.size() < kMinCompressedJsonBytes ||
      reply.body.size() > kMaxCompressedJsonBytes || HasHeader(reply, "Content-Encoding"))
    return;
  // Vary is added before the Accept-Encoding check, so caches keep separate copies even of answers
  // sent uncompressed.
  if (!HasHeader(reply, "Vary")) reply.headers.emplace("Vary", "Accept-Encoding");
  if (!AcceptsGzip(request.HeaderValues("Accept-Encoding"))) return;
  std::optional<std::string> packed = Gzip(reply.body, kJsonGzipLevel);
  // A packed body that is no smaller than the original is dropped, and the plain body goes out.
  if (!packed || packed->size() >= reply.body.size()) return;
  reply.body = std::move(*packed);
  reply.encoded = true;
  reply.headers.emplace("Content-Encoding", "gzip");
}

}  // namespace tavora
