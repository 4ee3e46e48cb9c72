// A component that writes each callback it receives into a shared journal, for order tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace tickle::test {

struct Journal {
  std::vector<std::string> lines;
  void Add(std::string s) { lines.push_back(std::move(s)); }
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

class Recorder : public Component {
 public:
  Recorder(Journal* j, std::string tag) : journal(j), label(std::move(tag)) {}
  void Awake() override { journal->Add(label + ".Awake"); }
  void OnEnable() override { journal->Add(label + ".OnEnable"); }
  void Start() override { journal->Add(label + ".Start"); }
  void Update() override { journal->Add(label + ".Update"); }
  void FixedUpdate() override {
    if (recordFixed) journal->Add(label + ".FixedUpdate");
  }
  void LateUpdate() override { journal->Add(label + ".LateUpdate"); }
  void OnDisable() override { journal->Add(label + ".OnDisable"); }
  void OnDestroy() override { journal->Add(label + ".OnDestroy"); }

  Journal* journal;
  std::string label;
  bool recordFixed = false;  // fixed steps fall on most frames; only order tests want them
};

}  // namespace tickle::test
