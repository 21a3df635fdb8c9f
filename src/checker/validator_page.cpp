/*
 * Builds an HTML page whose script loads an XML document against a schema through MSXML and shows
 * the outcome in an alert, and writes that page to disk. ValidatorPageFolder picks a writable
 * folder, and WritePage turns both paths into their shown form, has PageText build the whole text
 * in memory and only then opens the file. PageText escapes each path anew for every place it
 * stands in, since the script string, the link target and the visible text have different rules.
 * Nothing is kept between calls.
 */
#include "checker/validator_page.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/file_errors.h"
#include "common/fileutil.h"
#include "common/safe_file.h"

namespace varno::checker {

namespace {

// The browser reads the onLoad value twice, first undoing the HTML entities and then running the
// result as JavaScript. That is why it has a context of its own, although it is a quoted attribute
// just like href.
enum class Context {
  ScriptString,  // inside '...' of the onLoad attribute: a JavaScript string in an attribute
  Attribute,     // inside href="..."
  Text,          // element content
};

// A URL written so that it cannot end the string or attribute it stands in, nor
// open a tag: "&" always becomes "&amp;"; in the script string an apostrophe gets
// a backslash in front; inside attributes a double quote becomes "&quot;"; "<"
// becomes "&lt;". Paths without double quotes and "<" come out with the
// apostrophe and ampersand rule alone.
std::string Escape(std::string_view url, Context context) {
  std::string out;
  out.reserve(url.size() + 16);
  for (const char c : url) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '\'':
        // The backslash is for JavaScript, so the other contexts go without it: a&b'c becomes
        // a&amp;b\'c in the script string and a&amp;b'c in an attribute or in text.
        if (context == Context::ScriptString) out += '\\';
        out += c;
        break;
      case '"':
        if (context == Context::Text) out += c; else out += "&quot;";
        break;
      default: out += c;
    }
  }
  return out;
}

// Appends the text as it stands, so anything variable must have passed through Escape first. An
// empty text gets no indent, which keeps blank lines down to a bare CR LF.
void Line(std::string& page, int indent, std::string_view text) {
  if (!text.empty()) page.append(static_cast<size_t>(indent), ' ');
  page += text;
  page += "\r\n";
}

}  // namespace

// Literals with accented letters go through W to come out as Windows-1250. Plain ASCII ones need
// no conversion, as their bytes are the same in that code page.
std::string SchemaSuccessMessage() { return W("A dokumentum megfelel a sémának."); }

// Only the separators change, so C:\a\b.xml becomes C:/a/b.xml; no scheme is added and nothing is
// percent-encoded. WritePage does not call this, so the caller applies it beforehand: Escape
// passes backslashes through, and JavaScript would read them as escapes.
std::string ToUrl(std::string_view path) {
  std::string url(path);
  for (char& c : url) {
    if (c == '\\') c = '/';
  }
  return url;
}

std::string PageText(std::string_view documentUrl, std::string_view schemaUrl, std::string_view successMessage) {
  const std::string docAttr = Escape(documentUrl, Context::Attribute);
  const std::string docText = Escape(documentUrl, Context::Text);
  std::string p;
  // Room for the fixed text plus three copies of the document URL (onLoad, href, link text) and
  // two of the schema URL (onLoad, table). It only saves reallocations; longer text still fits.
  p.reserve(2200 + 3 * documentUrl.size() + 2 * schemaUrl.size());
  Line(p, 0, "<HTML>");
  Line(p, 2, "<HEAD>");
  Line(p, 4, W("<TITLE>Érvényesség-ellenőrző (Sema)</TITLE>"));
  Line(p, 0, "");
  Line(p, 4, "<SCRIPT LANGUAGE=\"JavaScript\">");
  Line(p, 0, "");
  Line(p, 6, "function XML_Document_Validator(dok_URL, sema_URL, nevter_neve, msg_OK) {");
  // Runs only when the page is given no document name. The schema default is offered before ".xml"
  // is appended, so typing "a" suggests "a.xsd" and then loads "a.xml".
  Line(p, 8, "if(!dok_URL) {");
  Line(p, 10, "dok_URL  = window.prompt('Dokumentum neve');");
  Line(p, 10, "sema_URL = window.prompt('Dokumentum neve',dok_URL+\".xsd\");");
  Line(p, 10, "dok_URL += \".xml\";");
  Line(p, 8, "}");
  Line(p, 0, "");
  Line(p, 8, "var");
  // ActiveXObject belongs to Internet Explorer, so the verdict appears only there and with MSXML
  // 4.0 installed.
  Line(p, 10, "XMLDocument  = new ActiveXObject(\"Msxml2.DOMDocument.4.0\"),");
  Line(p, 10, "XMLSemaCache = new ActiveXObject(\"Msxml2.XMLSchemaCache.4.0\");");
  Line(p, 0, "");
  Line(p, 8, "XMLSemaCache.add(nevter_neve, sema_URL);");
  Line(p, 0, "");
  // The schema cache has to be attached before load, because validation happens while parsing.
  // With async off, load returns only when parsing has ended, so parseError can be read right
  // after it.
  Line(p, 8, "XMLDocument.schemas = XMLSemaCache;");
  Line(p, 8, "XMLDocument.async = false;");
  Line(p, 8, "XMLDocument.load(dok_URL);");
  Line(p, 0, "");
  Line(p, 0, "");
  Line(p, 8, "if(XMLDocument.parseError.errorCode != 0) {");
  Line(p, 10, "var");
  Line(p, 12, "msg;");
  Line(p, 0, "");
  // The doubled backslash leaves \n in the page, where JavaScript turns it into a line break of
  // the alert.
  Line(p, 10, W("msg = \"Hibaszám: \"     + XMLDocument.parseError.errorCode + \"\\n\""));
  Line(p, 13, W("+ \"fájlpozíció: \"   + XMLDocument.parseError.filepos   + \"\\n\""));
  Line(p, 13, "+ \"sor: \"           + XMLDocument.parseError.line      + \"\\n\"");
  Line(p, 13, "+ \"karakter: \"      + XMLDocument.parseError.linepos   + \"\\n\"");
  Line(p, 13, W("+ \"leírás: \"        + XMLDocument.parseError.reason    + \"\\n\""));
  Line(p, 13, W("+ \"forrás szöveg: \" + XMLDocument.parseError.srcText   + \"\\n\""));
  Line(p, 13, "+ \"URL: \"           + XMLDocument.parseError.url;");
  Line(p, 0, "");
  Line(p, 10, "return alert(msg);");
  Line(p, 8, "}");
  Line(p, 8, "else");
  Line(p, 10, "alert(msg_OK);");
  Line(p, 6, "}");
  Line(p, 4, "</SCRIPT>");
  Line(p, 0, "");
  Line(p, 2, "</HEAD>");
  // The arguments follow the parameter order of XML_Document_Validator: document, schema,
  // nevter_neve, msg_OK.
  Line(p, 2, "<BODY onLoad=\"XML_Document_Validator('" + Escape(documentUrl, Context::ScriptString) + "', '" +
                 Escape(schemaUrl, Context::ScriptString) + "', '', '" +
                 Escape(successMessage, Context::ScriptString) + "')\">");
  Line(p, 0, "");
  Line(p, 4, W("<H2>Sémát használó érvényesség-ellenőrző</H2>"));
  Line(p, 4, "<BR>");
  Line(p, 4, "<TABLE>");
  Line(p, 6, "<TR>");
  Line(p, 8, "<TD>XSD</TD>");
  Line(p, 8, W("<TD>(séma)</TD>"));
  Line(p, 8, "<TD>:</TD>");
  Line(p, 8, "<TD><B>" + Escape(schemaUrl, Context::Text) + "</B></TD>");
  Line(p, 6, "</TR>");
  Line(p, 6, "<TR>");
  Line(p, 8, "<TD>XML</TD>");
  Line(p, 8, "<TD>(dokumentum)</TD>");
  Line(p, 8, "<TD>:</TD>");
  Line(p, 8, "<TD><A href=\"" + docAttr + "\" target=\"_blank\"><B>" + docText + "</B></A></TD>");
  Line(p, 6, "</TR>");
  Line(p, 4, "</TABLE>");
  Line(p, 0, "");
  Line(p, 2, "</BODY>");
  Line(p, 0, "</HTML>");
  return p;
}

namespace {

// A folder of ours under `base` (an absolute folder of the user's), created for
// the user alone when missing; empty when it cannot be had.
std::string OwnFolderUnder(const std::string& base) {
  // A relative base would create folders under whatever the current directory happens to be, so it
  // is refused like an empty one.
  if (base.empty() || base.front() != '/') return {};
  const std::string folder = base + (base.back() == '/' ? "" : "/") + "varno";
  // mkdir makes one level at a time, so the base comes first and its own parent must exist
  // already. A folder that is already there is accepted with the permissions it has.
  if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // EEXIST is also reported when a plain file has the name, hence the directory test. Creating a
  // file in a folder takes both write and search permission.
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(folder.c_str(), W_OK | X_OK) != 0)
    return {};
  return folder + "/";
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string CacheBase() {
  if (const std::string xdg = Environment("XDG_CACHE_HOME"); !xdg.empty() && xdg.front() == '/') return xdg;
  std::string home = Environment("HOME");
  // The password database stands in when HOME is unset or relative.
  if (home.empty() || home.front() != '/')
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) home = pw->pw_dir;
  return home.empty() ? std::string() : home + "/.cache";
}

}  // namespace

std::string ValidatorPageFolder(const std::string& programFolder) {
  // Returned exactly as given, so the caller must pass it with its final "/".
  if (!programFolder.empty() && ::access(programFolder.c_str(), W_OK | X_OK) == 0) return programFolder;
  if (std::string own = OwnFolderUnder(Environment("XDG_RUNTIME_DIR")); !own.empty()) return own;
  if (std::string own = OwnFolderUnder(CacheBase()); !own.empty()) return own;
  return programFolder;
}

void WritePage(const std::string& pagePath, std::string_view documentUrl, std::string_view schemaUrl,
               std::string_view successMessage) {
  const std::string text = PageText(ShownPath(documentUrl), ShownPath(schemaUrl), successMessage);
  // Written whole or not at all: a failed write keeps the page of the last run.
  ReplacingFile file(pagePath, "A fájl nem hozható létre: ");
  // A short count is the failure sign. fwrite need not set errno, so EIO stands in when there is
  // no cause to report.
  if (std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size())
    file.Fail(errno != 0 ? errno : EIO);
  file.Commit();
}

}  // namespace varno::checker
