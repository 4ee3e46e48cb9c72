// The state of one template compilation, shared by the tree walk (template_compiler.cpp) and the
// field readers (field_context.cpp). Internal to the io module.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/io/template.h"

namespace tickle::detail {

class CompileState {
 public:
  CompileState(Template& out, std::string display) : out(out), display(std::move(display)) {}

  /// Records `message` at the current object / component / field. Only the first lines of a
  /// file are kept; the rest are counted.
  void Error(std::string_view message);
  bool failed() const { return errorCount > 0; }

  Template& out;
  std::string display;
  std::vector<std::string> errors;
  size_t errorCount = 0;

  // Where the compiler is, for error lines.
  std::string objectPath;  // empty: the file itself
  std::string component;
  std::string field;

  // Components of each node in attachment order (indexes into out.components_).
  std::vector<std::vector<uint32_t>> nodeComponents;

  using Target = Template::Target;
  using Node = Template::Node;
  using ComponentNode = Template::ComponentNode;
  using BoundApplier = Template::BoundApplier;
  std::vector<Node>& nodes() { return out.nodes_; }
  std::vector<ComponentNode>& components() { return out.components_; }
  std::unordered_map<std::string, Target>& ids() { return out.ids_; }
  std::unordered_map<const RegisteredType*, size_t>& budgets() { return out.budgets_; }
  static const std::unordered_map<const RegisteredType*, size_t>& BudgetsOf(const Template& t) {
    return t.budgets_;
  }
  static const std::vector<Node>& NodesOf(const Template& t) { return t.nodes_; }
  static const std::vector<ComponentNode>& ComponentsOf(const Template& t) { return t.components_; }
  static const std::unordered_map<std::string, Target>& IdsOf(const Template& t) { return t.ids_; }
  /// Marks an id whose object did not load: references to it fail without another error line.
  static constexpr uint32_t kBroken = 0xffffffffu;
};

}  // namespace tickle::detail
