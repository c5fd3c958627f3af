/*
 * Looks texts up through one process-wide translation function, kept in atomics so that any thread
 * may ask while it is replaced.
 */
#include "base/Texts.h"

#include <atomic>

namespace base {

namespace {
std::atomic<Translation> handedIn{nullptr};
std::atomic<const char*> handedInLanguage{""};
}  // namespace

void SetTranslation(Translation translation, const char* language) {
  // Only the pointer is kept, so language must outlive its use.
  handedInLanguage.store(translation ? language : "");
  handedIn.store(translation);
}

std::string TranslationLanguage() { return handedInLanguage.load(); }

std::string Text(const char* context, const char* source) {
  // Loaded once, so the test and the call see the same function.
  const Translation translation = handedIn.load();
  return translation ? translation(context, source) : std::string(source);
}

std::string Arguments(const std::string& text, std::initializer_list<std::string_view> arguments) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    const std::size_t index = static_cast<std::size_t>(next - '1');
    // With one argument, "%1" is replaced and "%2" stays as written.
    if (text[i] == '%' && next >= '1' && next <= '9' && index < arguments.size()) {
      out += *(arguments.begin() + index);
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace base
