#include "run/Omission.h"

#include "base/Texts.h"

#include "text/CodePage.h"
#include "text/NameText.h"
#include "text/TextBuffer.h"

#include "text/TextCodec.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>

using namespace text;

namespace run {

using text::Ansi;
using text::FileNameAsText;

namespace {

// The message in the program's style: %1 the path; for NotHeld, %2 the
// encoding and %3 the character.
const char* WordingOf(OmissionKind kind) {
  switch (kind) {
    case OmissionKind::FolderMissing: return NUMORIA_MARK("Run", "ﾌｫﾙﾀﾞ %1 はありません");
    case OmissionKind::NotAFolder: return NUMORIA_MARK("Run", "%1 はﾌｫﾙﾀﾞではありません");
    case OmissionKind::FolderAccessDenied: return NUMORIA_MARK("Run", "ﾌｫﾙﾀﾞ %1 を開く権限がありません");
    case OmissionKind::TooManyOpenFiles: return NUMORIA_MARK("Run", "ﾌｫﾙﾀﾞ %1 は開いているﾌｧｲﾙが多すぎて開けません");
    case OmissionKind::FolderUnreadable: return NUMORIA_MARK("Run", "ﾌｫﾙﾀﾞ %1 を読めません");
    case OmissionKind::FolderChanged: return NUMORIA_MARK("Run", "ﾌｫﾙﾀﾞ %1 は検索中に変わりました");
    case OmissionKind::FolderLoop: return NUMORIA_MARK("Run", "ﾌｫﾙﾀﾞ %1 は上位のﾌｫﾙﾀﾞと同じものです");
    case OmissionKind::FileUnreadable: return NUMORIA_MARK("Run", "ﾌｧｲﾙ %1 は開けません");
    case OmissionKind::FileTooLarge: return NUMORIA_MARK("Run", "ﾌｧｲﾙ %1 は ﾒﾓ の制限を越えるので検索できません");
    case OmissionKind::NotHeld: return NUMORIA_MARK("Run", "ﾌｧｲﾙ %1 は %2 で置換文字列の「%3」を表せません");
  }
  return "%1";
}

// A character as the code page cp shows it: itself where it can, else its
// code point ("U+1F600").
std::string CharacterAsText(const std::string& utf8, text::CodePage cp) {
  if (std::optional<std::string> held = text::Transcode(utf8, text::CodePage::Utf8, cp))
    return *held;
  std::uint32_t c = 0;
  const auto lead = static_cast<unsigned char>(utf8.empty() ? 0 : utf8[0]);
  const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  c = lead & (0x3F >> more);
  for (int k = 1; k <= more && k < static_cast<int>(utf8.size()); ++k) c = c << 6 | (utf8[k] & 0x3F);
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return code;
}

}  // namespace

OmissionKind FolderOmissionKind(int error) {
  switch (error) {
    case ENOENT: return OmissionKind::FolderMissing;
    case ENOTDIR: return OmissionKind::NotAFolder;
    case EACCES:
    case EPERM: return OmissionKind::FolderAccessDenied;
    case EMFILE:
    case ENFILE: return OmissionKind::TooManyOpenFiles;
    // A link where the folder was listed, or another folder there now.
    case ELOOP:
    case 0: return OmissionKind::FolderChanged;
    default: return OmissionKind::FolderUnreadable;
  }
}

std::string OmissionText(const Omission& omission, text::CodePage cp) {
  const std::string wording = Ansi(base::Text("Run", WordingOf(omission.kind)), cp);
  const std::string character = omission.kind == OmissionKind::NotHeld ? CharacterAsText(omission.character, cp) : "";
  return base::Arguments(wording, {FileNameAsText(omission.path, cp), Ansi(omission.encoding, cp), character});
}

void AppendOmissions(text::TextBuffer& buffer, const Omissions& omissions) {
  if (omissions.empty()) return;
  buffer.AppendLine("");
  for (const Omission& omission : omissions) buffer.AppendLine(OmissionText(omission, buffer.HomeCodePage()));
}

}  // namespace run
