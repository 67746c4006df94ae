/*
 * Gives the HTML documents their shared look: the style block, text escaping, the emblem, the
 * round stamp and a bar strip drawn from a document number. The style rules live in a table. Their
 * declarations hold a "%s" that DocumentCss fills with the escaped colour from BrandColor, which
 * falls back to a fixed default when the setting is blank. The emblem, the stamp and the strip are
 * inline SVG built as strings, and nothing keeps state between calls.
 */
#include "documents/style.h"

#include <algorithm>

#include "common/text.h"
#include "documents/text_columns.h"

namespace tavora::documents {
namespace {

const char* const kDefaultBrandColor = "#db2777";
const char* const kSvgNamespace = "http://www.w3.org/2000/svg";

// Style rules in document order; "%s" stands for the escaped brand colour.
struct TCssRule {
  const char* selector;
  const char* declarations;
};

// Three rules carry the brand colour: the header's bottom border, the badge and the totals box.
// Every other colour in the table is fixed.
const TCssRule kCssRules[] = {
    {".jr-paper",
     "background:#ffffff;color:#0f172a;max-width:840px;margin:0 auto;padding:34px 40px;"
     "border:1px solid #e2e8f0;border-radius:10px;box-shadow:0 10px 26px rgba(15,23,42,0.08);"
     "font-family:Inter,system-ui,-apple-system,sans-serif;font-size:13px;line-height:1.45;"
     "box-sizing:border-box"},
    {".jr-hdr",
     "display:flex;justify-content:space-between;align-items:flex-start;gap:18px;"
     "border-bottom:3px solid %s;padding-bottom:16px;margin-bottom:18px"},
    {".jr-brand", "display:flex;gap:14px;align-items:center"},
    {".jr-title", "margin:0;font-size:20px;font-weight:900;color:#0f172a"},
    {".jr-sub", "margin:2px 0;color:#475569;font-size:12px"},
    {".jr-docbox", "text-align:right"},
    {".jr-badge",
     "display:inline-block;background:%s;color:#ffffff;padding:5px 12px;border-radius:999px;"
     "font-weight:800;font-size:11px;letter-spacing:0.6px"},
    {".jr-grid",
     "display:grid;grid-template-columns:repeat(2,minmax(0,1fr));gap:10px 14px;"
     "background:#fdf2f8;border:1px solid #fbcfe8;border-radius:8px;padding:12px 16px;"
     "margin-bottom:16px"},
    {".jr-kv", "font-size:12.5px"},
    {".jr-kv strong", "color:#0f172a"},
    {".jr-table-wrap", "width:100%;overflow-x:auto;margin-bottom:16px"},
    {".jr-tbl", "width:100%;border-collapse:collapse;font-size:12.5px"},
    {".jr-tbl th",
     "background:#fce7f3;color:#831843;text-align:left;padding:9px 10px;"
     "border-bottom:2px solid #f9a8d4;font-size:11px;text-transform:uppercase;"
     "letter-spacing:0.4px"},
    {".jr-tbl td", "padding:8px 10px;border-bottom:1px solid #e2e8f0;color:#0f172a"},
    {".jr-num", "text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap"},
    {".jr-tot",
     "background:#fdf2f8;border:1.5px solid %s;border-radius:8px;padding:12px 16px;"
     "margin-bottom:16px;display:flex;justify-content:space-between;align-items:center;gap:16px"},
    {".jr-foot",
     "display:flex;justify-content:space-between;align-items:flex-end;gap:20px;margin-top:20px;"
     "padding-top:14px;border-top:1px dashed #cbd5e1"},
    {".jr-signs",
     "display:grid;grid-template-columns:repeat(3,minmax(0,1fr));gap:18px;margin-top:26px;"
     "text-align:center;font-size:11.5px;color:#334155"},
    {".jr-sign-line",
     "border-top:1px solid #64748b;padding-top:6px;margin-top:28px;font-weight:700"},
};

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // Searching resumes just past the inserted text, so a replacement that itself contains `from` is
  // not replaced again.
  for (size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
  return text;
}

// Angle of character i (0-based) of n on an arc that spans at most `span` degrees with at most
// `max_step` degrees between neighbours, centred on the arc's middle.
double ArcStep(size_t n, double span, double max_step) {
  // With one character or none there is no gap to spread, so the step is zero and a lone character
  // sits at the middle of the arc.
  if (n <= 1) return 0.0;
  // Example: 10 characters on 196 degrees would stand 21.8 degrees apart, so the 7.2 cap applies;
  // 34 characters give 196 / 33 = 5.94, under the cap, and fill the whole arc.
  return std::min(span / static_cast<double>(n - 1), max_step);
}

std::string ArcChar(const char* y, double angle, const std::string& content) {
  return std::string("<text x=\"75\" y=\"") + y + "\" text-anchor=\"middle\" transform=\"rotate(" +
         FixedDecimals(angle, 2) + " 75 75)\">" + content + "</text>";
}

// The shop name along the top of the stamp, reading clockwise.
std::string TopArc(const std::string& text) {
  std::vector<std::string> chars = SplitChars(text);
  size_t n = chars.size();
  double step = ArcStep(n, 196.0, 7.2);
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    // A space draws nothing but keeps its slot in the angle count, so words stay apart on the
    // ring.
    if (chars[i] == " ") continue;
    // Angles are symmetric about zero: 10 characters with a 7.2 step run from -32.4 to +32.4
    // degrees, each glyph turned about the centre (75, 75).
    double angle = static_cast<double>(i) * step - static_cast<double>(n - 1) * step / 2.0;
    out += ArcChar("26.2", angle, HtmlEscape(chars[i]));
  }
  return out;
}

// "SALON & SPA * <date>" along the bottom, upright, left to right; the asterisk is a bullet.
std::string BottomArc(const std::string& text) {
  std::vector<std::string> chars = SplitChars(text);
  size_t m = chars.size();
  double step = ArcStep(m, 136.0, 5.4);
  std::string out;
  for (size_t i = 0; i < m; ++i) {
    if (chars[i] == " ") continue;
    // The sign is reversed because these glyphs sit below the centre: a positive turn moves the
    // first character to the left, so the text still reads left to right. For 24 characters the
    // step of 136 / 23 = 5.91 is capped at 5.4.
    double angle = static_cast<double>(m - 1) * step / 2.0 - static_cast<double>(i) * step;
    out += ArcChar("130.8", angle, chars[i] == "*" ? "&#8226;" : HtmlEscape(chars[i]));
  }
  return out;
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  // Only &, <, > and " are replaced, byte by byte; all other bytes pass through unchanged,
  // multi-byte UTF-8 sequences included.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string BrandColor(const TSalonSettings& settings) {
  std::string color = Trim(settings.brand_color);
  // Surrounding blanks are trimmed, and a blank setting falls back to the default. The value is
  // not checked here; each caller that inserts it escapes it.
  return color.empty() ? kDefaultBrandColor : color;
}

std::string DocumentCss(const std::string& brand_color) {
  // The colour is escaped once, then put in place of every "%s", so "#0ea5e9" yields a badge rule
  // with "background:#0ea5e9".
  std::string color = HtmlEscape(brand_color);
  std::string out = "<style>";
  for (const TCssRule& rule : kCssRules)
    out += std::string(rule.selector) + "{" + ReplaceAll(rule.declarations, "%s", color) + "}";
  return out + "</style>";
}

std::string EmblemHtml(const TSalonSettings& settings, int size_px) {
  std::string size = std::to_string(size_px);
  // A non-blank logo setting replaces the drawn crest with an image. Blankness is judged on the
  // trimmed value, but the untrimmed value goes into src.
  if (!Trim(settings.logo_data_uri).empty())
    return "<img src=\"" + HtmlEscape(settings.logo_data_uri) +
           "\" alt=\"Salon Emblem\" style=\"width:" + size + "px;height:" + size +
           "px;object-fit:contain;border-radius:10px;display:block\">";
  std::string color = HtmlEscape(BrandColor(settings));
  return std::string("<svg xmlns=\"") + kSvgNamespace + "\" width=\"" + size + "\" height=\"" +
         size + "\" viewBox=\"0 0 72 72\" style=\"display:block\">" +
         "<defs><linearGradient id=\"salonCrest\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
         "<stop offset=\"0%\" stop-color=\"" +
         color +
         "\"/>"
         "<stop offset=\"100%\" stop-color=\"#831843\"/></linearGradient></defs>"
         "<rect x=\"5\" y=\"5\" width=\"62\" height=\"62\" rx=\"16\" fill=\"url(#salonCrest)\"/>"
         "<line x1=\"24\" y1=\"47\" x2=\"52\" y2=\"21\" stroke=\"#ffffff\" stroke-width=\"4.5\" "
         "stroke-linecap=\"round\"/>"
         "<line x1=\"24\" y1=\"25\" x2=\"52\" y2=\"51\" stroke=\"#fce7f3\" stroke-width=\"4.5\" "
         "stroke-linecap=\"round\"/>"
         "<circle cx=\"21\" cy=\"24\" r=\"7.5\" fill=\"none\" stroke=\"#ffffff\" "
         "stroke-width=\"3.6\"/>"
         "<circle cx=\"21\" cy=\"48\" r=\"7.5\" fill=\"none\" stroke=\"#ffffff\" "
         "stroke-width=\"3.6\"/>"
         "<circle cx=\"37\" cy=\"36\" r=\"2.8\" fill=\"#fdf2f8\"/>"
         "<polygon points=\"56,12 57.5,16.5 62,18 57.5,19.5 56,24 54.5,19.5 50,18 54.5,16.5\" "
         "fill=\"#fbcfe8\"/></svg>";
}

std::string StampSvg(const TSalonSettings& settings, const std::string& date_text,
                     const std::string& stamp_word) {
  // A blank stamp word prints as "PAID". Any word is upper-cased in ASCII, so "verified" becomes
  // "VERIFIED".
  std::string word = UpperAscii(Trim(stamp_word));
  if (word.empty()) word = "PAID";
  std::string top = UpperAscii(Trim(settings.salon_name));
  // Names over 34 characters are cut and trimmed again, so a cut that ends on a space leaves no
  // trailing blank on the ring.
  if (CharCount(top) > 34) top = Trim(CharPrefix(top, 34));
  // The date keeps at most its first 10 characters, the length of "yyyy-mm-dd".
  std::string bottom = "SALON & SPA * " + CharPrefix(Trim(date_text), 10);

  std::string color = HtmlEscape(BrandColor(settings));
  const std::string font = "font-family=\"Inter,Arial,sans-serif\"";
  // Rings of radius 68, 63 (dashed) and 42 surround the centre words, and the whole stamp is
  // tilted by -8 degrees.
  return std::string("<svg xmlns=\"") + kSvgNamespace +
         "\" width=\"136\" height=\"136\" viewBox=\"0 0 150 150\" "
         "style=\"display:block;transform:rotate(-8deg);opacity:0.92\">" +
         "<circle cx=\"75\" cy=\"75\" r=\"68\" fill=\"none\" stroke=\"" + color +
         "\" stroke-width=\"3.2\"/>" +
         "<circle cx=\"75\" cy=\"75\" r=\"63\" fill=\"none\" stroke=\"" + color +
         "\" stroke-width=\"1\" stroke-dasharray=\"3,2\"/>" +
         "<circle cx=\"75\" cy=\"75\" r=\"42\" fill=\"none\" stroke=\"" + color +
         "\" stroke-width=\"1.6\"/>" + "<g fill=\"" + color + "\" " + font +
         " font-size=\"8.4\" font-weight=\"800\">" + TopArc(top) + BottomArc(bottom) + "</g>" +
         "<text x=\"75\" y=\"72\" text-anchor=\"middle\" fill=\"" + color + "\" " + font +
         " font-size=\"10.2\" font-weight=\"900\">SALON &amp; SPA</text>" +
         "<text x=\"75\" y=\"85\" text-anchor=\"middle\" fill=\"" + color + "\" " + font +
         " font-size=\"10.0\" font-weight=\"900\">" + HtmlEscape(word) + "</text></svg>";
}

std::string BarcodeSvg(const std::string& document_no) {
  int x = 8;
  std::string bars;
  auto add_bar = [&](int width, int advance) {
    bars += "<rect x=\"" + std::to_string(x) + "\" y=\"4\" width=\"" + std::to_string(width) +
            "\" height=\"28\" fill=\"#0f172a\"/>";
    x += width + advance;
  };
  // Each byte adds two bars whose widths come from its value, b % 3 + 1 and (b / 4) % 2 + 1,
  // followed by gaps of 2 and 3. A byte of 65 draws a 3-wide bar at x 8 and a 1-wide bar at x 13,
  // leaving x at 17.
  for (char c : document_no) {
    int b = static_cast<unsigned char>(c);
    add_bar(b % 3 + 1, 2);
    add_bar((b / 4) % 2 + 1, 3);
  }
  // An 8-unit margin on each side gives a single byte of 65 a width of 25, with the text centred
  // at 12; an empty number leaves only the margins, 16 wide.
  std::string w = std::to_string(x + 8);
  return std::string("<svg xmlns=\"") + kSvgNamespace + "\" width=\"" + w +
         "\" height=\"44\" viewBox=\"0 0 " + w + " 44\" style=\"display:block\">" + bars +
         "<text x=\"" + std::to_string((x + 8) / 2) +
         "\" y=\"41\" text-anchor=\"middle\" font-family=\"monospace\" font-size=\"8.5\" "
         "fill=\"#334155\">" +
         HtmlEscape(document_no) + "</text></svg>";
}

}  // namespace tavora::documents
