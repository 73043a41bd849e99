/*
 * Builds the HTML upload page as one string: a form that posts multipart data back to "/?lang=..",
 * with the file, an optional token, a report language and the comment and mark choices, followed
 * by a result section drawn from a PageResult. When the browser has FormData and DOMParser, the
 * embedded script stops the normal submit, posts through XMLHttpRequest with a progress bar,
 * parses the returned page and swaps its #result section into the current page. Otherwise the form
 * posts normally and the whole page is replaced. pageSecurityPolicy gives the header under which
 * this inline style and script may run.
 */
#include "server/upload_page.h"

#include <cstdint>

#include "catalogues/front_end_words.h"
#include "report/batch_report.h"

namespace prodex::server {
namespace {

// Copies the catalogue's words into a std::string so the page can be built with operator+.
std::string say(Language language, Words w) {
  return std::string(words(language, w));
}

const char* kPageStyle = R"(
form.upload{border:1px solid var(--line);border-radius:8px;padding:16px;margin:0 0 18px;background:#fafbfc}
.drop{display:block;border:2px dashed var(--line);border-radius:8px;padding:22px;text-align:center;margin:0 0 12px;cursor:pointer}
.drop.over{border-color:#1a56a8;background:#eef4fc}
.options{display:flex;flex-wrap:wrap;gap:14px;margin:0 0 12px}
label{font-weight:600}
select,input[type=password]{font:inherit;padding:3px 6px}
button{font:inherit;font-weight:600;padding:6px 18px;border-radius:6px;border:1px solid #1a56a8;background:#1a56a8;color:#fff;cursor:pointer}
progress{width:100%;height:12px;margin:8px 0 0}
.langs{float:right;font-size:13px}
.result h2 .badge{font-size:14px;vertical-align:middle}
.downloads a{margin-right:16px}
.problem{border-left:6px solid var(--err);padding:8px 12px;background:#fdf1f0}
)";

// Reads the verdict page the post returns and puts its result in place,
// after showing the upload's progress.
const char* kScript = R"(
(function(){
var f=document.getElementById('upload'),d=document.getElementById('drop'),i=document.getElementById('file'),
p=document.getElementById('progress'),n=document.getElementById('chosen');
function shown(){n.textContent=i.files.length?i.files[0].name:'';}
i.addEventListener('change',shown);
d.addEventListener('dragover',function(e){e.preventDefault();d.classList.add('over');});
d.addEventListener('dragleave',function(){d.classList.remove('over');});
d.addEventListener('drop',function(e){e.preventDefault();d.classList.remove('over');i.files=e.dataTransfer.files;shown();});
f.addEventListener('submit',function(e){
 if(!window.FormData||!window.DOMParser)return;
 e.preventDefault();
 var x=new XMLHttpRequest();x.open('POST',f.getAttribute('action'));
 p.hidden=false;p.removeAttribute('value');
 x.upload.onprogress=function(ev){if(ev.lengthComputable){p.max=ev.total;p.value=ev.loaded;}};
 x.onload=function(){
  var doc=new DOMParser().parseFromString(x.responseText,'text/html'),r=doc.getElementById('result');
  var here=document.getElementById('result');
  if(r&&here){here.replaceWith(document.importNode(r,true));}
  p.hidden=true;
 };
 x.onerror=function(){p.hidden=true;var here=document.getElementById('result');
  here.innerHTML='<p class="problem">'+f.getAttribute('data-failed')+'</p>';};
 x.send(new FormData(f));
});
})();
)";

// Value and text go into the markup unescaped, so callers pass only fixed values and catalogue
// words.
std::string option(const char* value, const std::string& text, bool selected) {
  return std::string("<option value=\"") + value + "\"" + (selected ? " selected" : "") + ">" + text + "</option>";
}

// Standard base64 with the "+/" alphabet and '=' padding; an empty input gives an empty string.
// Example: "Ma" is n=0x4D6100, which splits into sextets 19, 22 and 4, giving "TWE=".
std::string base64(const std::string& bytes) {
  static const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Every started group of three bytes becomes four characters, so 5 bytes reserve (5+2)/3*4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The last group may hold only 1 or 2 bytes. The missing bytes count as zero in n, and their
    // characters become '='.
    const size_t left = bytes.size() - i;
    std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (left > 1) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (left > 2) n |= static_cast<unsigned char>(bytes[i + 2]);
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    out += left > 1 ? digits[(n >> 6) & 63] : '=';
    out += left > 2 ? digits[n & 63] : '=';
  }
  return out;
}

// Always emits the section with id "result", even when empty, because the script finds that id
// both in the returned page and in the current one and replaces one with the other. A null result
// gives the empty section of a page shown before any upload.
std::string resultHtml(Language L, const PageResult* r) {
  std::string o = "<section class=\"result\" id=\"result\" aria-live=\"polite\">";
  if (!r) return o + "</section>\n";
  // No report means the upload was refused. Its HTTP status goes into data-status next to the
  // escaped reason.
  if (!r->report) {
    return o + "<p class=\"problem\" id=\"refusal\" data-status=\"" + std::to_string(r->status) + "\">" +
           html(r->reason) + "</p></section>\n";
  }
  const FileReport& f = *r->report;
  o += "<h2><span id=\"file-name\">" + html(f.path) + "</span> <span class=\"badge " + verdictClass(f.verdict) +
       "\" id=\"verdict\" data-verdict=\"" + verdictName(f.verdict) + "\">" + verdictText(L, f.verdict) +
       "</span></h2>\n";
  // A file that was not validated shows only its reason: no counts, downloads or findings.
  if (f.verdict == FileVerdict::NotValidated) return o + "<p class=\"reason\">" + html(f.reason) + "</p></section>\n";
  o += "<p class=\"meta\">" + say(L, Words::ErrorCount) + "<b id=\"errors\">" + std::to_string(f.errors) + "</b>" +
       say(L, Words::WarningCount) + "<b id=\"warnings\">" + std::to_string(f.warnings) +
       "</b></p>\n<p class=\"downloads\">";
  // Used only for the stored-result links below, which the client fetches later by this id.
  const std::string base = "/v1/results/" + r->id;
  // Nothing kept for later: the files come in this very page.
  const auto carried = [](const InlineFile& f) {
    // The base64 text needs no escaping, but the client-derived file name is passed through html
    // before it goes into the attribute.
    return "href=\"data:" + f.type + ";base64," + base64(f.bytes) + "\" download=\"" + html(f.name) + "\"";
  };
  if (r->copyInline)
    o += "<a id=\"copy-link\" " + carried(*r->copyInline) + ">" + say(L, Words::CopyWithComments) + " (" +
         html(f.copyPath) + ")</a>";
  if (r->markedInline)
    o += "<a id=\"marked-link\" " + carried(*r->markedInline) + ">" + say(L, Words::ProposalWithMark) + "</a>";
  if (r->copy)
    o += "<a id=\"copy-link\" href=\"" + base + "/copy\">" + say(L, Words::CopyWithComments) + " (" + html(f.copyPath) +
         ")</a>";
  if (r->marked) o += "<a id=\"marked-link\" href=\"" + base + "/marked\">" + say(L, Words::ProposalWithMark) + "</a>";
  o += "</p>\n";
  o += findingsHtml(f.findings, L);
  return o + "</section>\n";
}

}  // namespace

// Everything is denied by default except what this page needs: its inline style and script,
// XMLHttpRequest posts to its own origin, and form posts to its own origin for the plain fallback.
// frame-ancestors 'none' refuses being framed.
const char* pageSecurityPolicy() {
  return "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; connect-src 'self'; "
         "form-action 'self'; base-uri 'none'; frame-ancestors 'none'";
}

// The language sets both the html lang and the form's action query, so a plain post comes back as
// a page in the same language.
std::string uploadPage(Language L, bool needsToken, const PageResult* result) {
  const std::string lang = L == Language::Russian ? "ru" : "en";
  std::string o = "<!DOCTYPE html>\n<html lang=\"" + lang +
                  "\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" "
                  "content=\"width=device-width,initial-scale=1\">\n<title>" +
                  say(L, Words::UploadTitle) + "</title>\n<style>" + kReportStyle + kPageStyle +
                  "</style>\n</head>\n<body>\n<main>\n";
  // Each language by its own name, on either page.
  o += "<p class=\"langs\"><a href=\"/?lang=en\" lang=\"en\">English</a> · <a href=\"/?lang=ru\" "
       "lang=\"ru\">Русский</a></p>\n";
  o += "<h1>" + say(L, Words::UploadHeading) + "</h1>\n<p class=\"sub\">" + say(L, Words::UploadIntro) + "</p>\n";
  // data-failed carries the localised text that the script shows if the request fails on the
  // network.
  o += "<form class=\"upload\" id=\"upload\" method=\"post\" action=\"/?lang=" + lang +
       "\" enctype=\"multipart/form-data\" data-failed=\"" + say(L, Words::ServiceUnreachable) + "\">\n";
  // The token goes before the file: a wrong one is refused before the
  // document is sent whole.
  if (needsToken)
    o += "<p class=\"token\"><label for=\"token\">" + say(L, Words::AccessToken) +
         "</label> <input type=\"password\" name=\"token\" id=\"token\" autocomplete=\"off\"></p>\n";
  // The label wraps the file input, so the whole dashed box opens the file chooser and receives
  // drops from the script's handlers.
  o += "<label class=\"drop\" id=\"drop\" for=\"file\">" + say(L, Words::ChooseFile) +
       "<br><input type=\"file\" name=\"file\" id=\"file\" required "
       "accept=\".doc,.docx,.rtf,application/msword,application/"
       "vnd.openxmlformats-officedocument.wordprocessingml.document,application/rtf\"> <span id=\"chosen\"></span>"
       "</label>\n<div class=\"options\">";
  // The report language starts at the page's language but can be chosen apart from it.
  o += "<span><label for=\"lang\">" + say(L, Words::ReportLanguage) + "</label> <select name=\"lang\" id=\"lang\">" +
       option("en", "English", L == Language::English) + option("ru", "Русский", L == Language::Russian) +
       "</select></span>";
  // Review comments in the copy default to yes, while marking the proposal as ready (next)
  // defaults to no.
  o += "<span><label for=\"comments\">" + say(L, Words::ReviewCommentsInCopy) +
       "</label> <select name=\"comments\" id=\"comments\">" + option("1", say(L, Words::Yes), true) +
       option("0", say(L, Words::No), false) + "</select></span>";
  o += "<span><label for=\"mark\">" + say(L, Words::MarkReadyProposal) + "</label> <select name=\"mark\" id=\"mark\">" +
       option("0", say(L, Words::No), true) + option("1", say(L, Words::Yes), false) + "</select></span>";
  o += "</div>\n<button type=\"submit\" id=\"send\">" + say(L, Words::SendToValidate) +
       "</button>\n<progress id=\"progress\" hidden></progress>\n</form>\n";
  // Placed after the form, so a fresh page and a posted-back page have the same layout, and the
  // script's replacement lands in the same spot.
  o += resultHtml(L, result);
  o += "<footer>" + say(L, Words::UploadFooter) + "</footer>\n</main>\n<script>" + kScript +
       "</script>\n</body>\n</html>\n";
  return o;
}

}  // namespace prodex::server
