#include "ui/Layout.h"

#include <stdexcept>
#include <string>

namespace layout {

const ControlDef& Control(std::string_view name) {
  for (const auto& c : kControls)
    if (name == c.name) return c;
  throw std::logic_error("no layout for control " + std::string(name));
}

const MenuDef& Menu(std::string_view name) {
  for (const auto& m : kMenus)
    if (name == m.name) return m;
  throw std::logic_error("no layout for menu entry " + std::string(name));
}

const FontDef& Font(FontKey key) {
  for (const auto& f : kFonts)
    if (f.key == key) return f;
  throw std::logic_error("no such font key");
}

}  // namespace layout
