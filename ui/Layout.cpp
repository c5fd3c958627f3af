/*
 * Looks up controls, menu entries and fonts in constant tables by linear search, and derives the
 * form's tab order from the parent names in the control table. A failed lookup throws logic_error.
 */
#include "ui/Layout.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace layout {
namespace {

bool HoldsControls(std::string_view name) {
  return std::ranges::any_of(kControls, [name](const ControlDef& c) { return name == c.parent; });
}

// Walks depth first: a control that holds others is replaced in the chain by its children. A
// negative tabOrder leaves out the control and everything inside it.
void AppendTabChain(std::string_view parent, std::vector<std::string_view>& chain) {
  std::vector<const ControlDef*> children;
  for (const auto& c : kControls)
    if (parent == c.parent && c.tabOrder >= 0) children.push_back(&c);
  // Stable, so siblings with equal tabOrder keep their table order.
  std::ranges::stable_sort(children, {}, &ControlDef::tabOrder);
  for (const ControlDef* c : children) {
    if (HoldsControls(c->name)) {
      AppendTabChain(c->name, chain);
    } else {
      chain.emplace_back(c->name);
    }
  }
}

}  // namespace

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

namespace layout {

std::vector<std::string_view> TabChain() {
  std::vector<std::string_view> chain;
  AppendTabChain(kFormName, chain);
  return chain;
}

}  // namespace layout
