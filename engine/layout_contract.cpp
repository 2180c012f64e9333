/*
 * Checks parsed layout files against what code relies on, without making any nodes.
 * checkLayoutContract walks the tag paths with follow(), compares the node types found, and
 * gathers the bound callback names with collectCallbacks(); both see the tree through an Expander,
 * which puts the root of an included file in the place of the node that includes it.
 * checkLayoutIncludes walks the includes separately and reports why one cannot be used. Problems
 * are collected as messages, so one run shows several of them.
 */
#include "engine/layout_contract.h"

#include <charconv>
#include <memory>
#include <set>
#include <string_view>

#include "engine/node.h"

namespace engine {

namespace {

// A node as the reader builds it: an included layout's root stands in for the including node.
struct View {
  const LayoutNodeSpec* spec = nullptr;  // what makes the node (the included root for includes)
  int tag = kInvalidTag;
};

class Expander {
 public:
  // Resolves includes; failures are left to checkLayoutIncludes and read as missing nodes.
  View view(const LayoutNodeSpec& s, int depth = 0) {
    View v{&s, s.tag};
    const LayoutNodeSpec* cur = &s;
    while (cur->type == LayoutNodeType::SubLayout && depth < kLayoutMaxIncludeDepth) {
      std::shared_ptr<const LayoutDocument> doc = loadLayoutDocument(cur->file, nullptr);
      if (!doc) return View{nullptr, v.tag};
      // Keeps the document alive as long as this object, so that pointers into its tree stay valid
      // even if the document cache is emptied meanwhile.
      keep_.push_back(doc);
      cur = &doc->root;
      // The outermost tag wins: a node tagged 20 that includes a root tagged 5 answers to 20, and
      // only an untagged one answers to 5.
      if (v.tag == kInvalidTag) v.tag = cur->tag;
      ++depth;
    }
    // The depth limit was reached with an include still open, which is also how a chain of files
    // that include each other ends.
    if (cur->type == LayoutNodeType::SubLayout) return View{nullptr, v.tag};
    v.spec = cur;
    return v;
  }

  // The document that defines a node's included root, for its sequences' callback keys.
  const std::vector<std::shared_ptr<const LayoutDocument>>& documents() const { return keep_; }

 private:
  std::vector<std::shared_ptr<const LayoutDocument>> keep_;
};

// Tries the general words first, then the node type names and last the class name, so a class that
// bears the name of a node type cannot be asked for.
bool typeMatches(const LayoutNodeSpec& s, const std::string& expected) {
  if (expected.empty() || expected == "any") return true;
  if (expected == "text") return s.type == LayoutNodeType::Label || s.type == LayoutNodeType::Digits;
  // SubLayout must stay the last node type, or the types after it would be taken for class names.
  for (int t = 0; t <= int(LayoutNodeType::SubLayout); ++t)
    if (expected == layoutNodeTypeName(LayoutNodeType(t))) return s.type == LayoutNodeType(t);
  return s.className == expected;
}

std::string describe(const LayoutNodeSpec& s) {
  std::string d = std::string("a ") + layoutNodeTypeName(s.type);
  if (!s.className.empty()) d += " of class '" + s.className + "'";
  return d;
}

// Follows one tag path; "" on success with *out set, else what went wrong.
std::string follow(Expander& ex, const LayoutNodeSpec& root, const std::string& path,
                   const LayoutNodeSpec** out) {
  View cur = ex.view(root);
  if (!cur.spec) return "the root layout cannot be loaded";
  std::string walked;
  size_t i = 0;
  // Takes one step per pass: "30/#0" goes to the root's child tagged 30 and then to that node's
  // first child. An empty path skips the loop and gives the root itself.
  while (i < path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    std::string_view seg(path.data() + i, end - i);
    std::string under = walked.empty() ? "the root" : walked;
    const auto& kids = cur.spec->children;
    if (!seg.empty() && seg[0] == '#') {
      size_t index = 0;
      auto r = std::from_chars(seg.data() + 1, seg.data() + seg.size(), index);
      // from_chars stops at the first character it cannot use, so the end pointer is compared too;
      // otherwise "#1x" would pass as "#1".
      if (seg.size() < 2 || r.ec != std::errc() || r.ptr != seg.data() + seg.size())
        return "malformed step '" + std::string(seg) + "'";
      if (index >= kids.size())
        return "no child " + std::string(seg) + " under " + under + " (it has " +
               std::to_string(kids.size()) + ")";
      cur = ex.view(kids[index]);
    } else {
      int tag = 0;
      auto r = std::from_chars(seg.data(), seg.data() + seg.size(), tag);
      if (seg.empty() || r.ec != std::errc() || r.ptr != seg.data() + seg.size())
        return "malformed step '" + std::string(seg) + "'";
      int found = 0;
      View match;
      // Looks at all the children, without stopping at the first match, so that a repeated tag is
      // reported as ambiguous. Each child is expanded first because its tag may come from the file
      // it includes.
      for (const LayoutNodeSpec& k : kids) {
        View kv = ex.view(k);
        if (kv.tag != tag) continue;
        if (++found == 1) match = kv;
      }
      if (found == 0) return "no child tagged " + std::string(seg) + " under " + under;
      if (found > 1)
        return std::to_string(found) + " children tagged " + std::string(seg) + " under " + under +
               ", so the path is ambiguous";
      cur = match;
    }
    if (!cur.spec) return "the layout included at " + path.substr(0, end) + " cannot be loaded";
    walked = path.substr(0, end);
    if (end == path.size()) break;
    i = end + 1;
    // Without this test "20/" would leave the loop here and pass as "20".
    if (i == path.size()) return "malformed path (a trailing '/')";
  }
  *out = cur.spec;
  return "";
}

// Gathers the callbacks of buttons in the whole tree, stencils and included files among them, and
// the callback keys of included files. The keys of the top document are added by the caller.
void collectCallbacks(Expander& ex, const LayoutNodeSpec& s, std::set<std::string>* names,
                      std::set<const LayoutDocument*>* seenDocs, int depth) {
  // Ends the recursion for files that include each other through their children, which view()
  // cannot notice because it follows only one chain at a time.
  if (depth > kLayoutMaxDepth * kLayoutMaxIncludeDepth) return;
  View v = ex.view(s);
  if (!v.spec) return;
  if (v.spec != &s) {
    // An included file: its sequences' callback keys count as well.
    for (const auto& doc : ex.documents()) {
      // The document is recognised by the address of its root. seenDocs lets the sequences of a
      // file included in several places be read once.
      if (&doc->root != v.spec || !seenDocs->insert(doc.get()).second) continue;
      for (const LayoutSequence& seq : doc->sequences)
        for (const LayoutCallbackKey& k : seq.callbacks) names->insert(k.name);
    }
  }
  if (!v.spec->callback.empty()) names->insert(v.spec->callback);
  if (v.spec->stencil) collectCallbacks(ex, *v.spec->stencil, names, seenDocs, depth + 1);
  for (const LayoutNodeSpec& c : v.spec->children) collectCallbacks(ex, c, names, seenDocs, depth + 1);
}

void checkIncludes(const LayoutNodeSpec& s, std::vector<std::string>* chain,
                   const std::string& file, std::vector<std::string>* out) {
  if (s.type == LayoutNodeType::SubLayout) {
    std::string where = file + ": " + s.pointer + "/file: ";
    // The chain holds only the files open on the way down to this node, so the same file included
    // twice side by side passes, while a file that leads back to itself is reported. Names are
    // compared as written.
    for (const std::string& f : *chain) {
      if (f == s.file) {
        out->push_back(where + "'" + s.file + "' includes itself");
        return;
      }
    }
    if (chain->size() >= size_t(kLayoutMaxIncludeDepth)) {
      out->push_back(where + "layouts included too deeply");
      return;
    }
    std::string error;
    std::shared_ptr<const LayoutDocument> doc = loadLayoutDocument(s.file, &error);
    if (!doc) {
      out->push_back(where + "cannot include it: " + error);
      return;
    }
    chain->push_back(s.file);
    checkIncludes(doc->root, chain, s.file, out);
    // Taken off again so that the next sibling is not measured against this branch.
    chain->pop_back();
    return;
  }
  if (s.stencil) checkIncludes(*s.stencil, chain, file, out);
  for (const LayoutNodeSpec& c : s.children) checkIncludes(c, chain, file, out);
}

}  // namespace

LayoutContractRegistry& LayoutContractRegistry::global() {
  // Made on first use, so static registration objects in different source files can add to it
  // whatever order they are constructed in.
  static LayoutContractRegistry r;
  return r;
}

std::vector<std::string> checkLayoutContract(const LayoutContract& contract,
                                             const LayoutDocument& document) {
  std::vector<std::string> problems;
  const std::string tail = " (relied on by " + (contract.owner.empty() ? std::string("?") : contract.owner) + ")";
  auto report = [&](const std::string& what) { problems.push_back(document.source + ": " + what + tail); };

  if (!contract.rootClass.empty() && document.root.className != contract.rootClass) {
    report("root class: expected '" + contract.rootClass + "', the layout says '" +
           document.root.className + "'");
  }
  // One Expander serves the whole check, since the specs from follow() and the addresses in
  // seenDocs point into documents it keeps alive.
  Expander ex;
  for (const LayoutContractNode& n : contract.nodes) {
    const LayoutNodeSpec* spec = nullptr;
    std::string why = follow(ex, document.root, n.path, &spec);
    if (!why.empty()) {
      report("tag path " + n.path + ": " + why);
    } else if (!typeMatches(*spec, n.type)) {
      report("tag path " + n.path + ": expected " + n.type + ", the layout has " + describe(*spec));
    }
  }
  std::set<std::string> bound;
  for (const LayoutSequence& seq : document.sequences)
    for (const LayoutCallbackKey& k : seq.callbacks) bound.insert(k.name);
  std::set<const LayoutDocument*> seenDocs;
  collectCallbacks(ex, document.root, &bound, &seenDocs, 0);
  for (const std::string& name : contract.callbacks)
    if (!bound.count(name)) report("callback " + name + ": bound by no button or callback key");
  for (const std::string& name : contract.sequences)
    if (document.findSequence(name) < 0) report("sequence " + name + ": not defined");
  return problems;
}

std::vector<std::string> checkLayoutContract(const LayoutContract& contract) {
  std::string error;
  std::shared_ptr<const LayoutDocument> doc = loadLayoutDocument(contract.file, &error);
  if (!doc) return {error + " (relied on by " + contract.owner + ")"};
  return checkLayoutContract(contract, *doc);
}

std::vector<std::string> checkLayoutIncludes(const LayoutDocument& document) {
  std::vector<std::string> problems;
  // The document opens the chain itself, so an include that names it again is caught as a cycle.
  std::vector<std::string> chain{document.source};
  checkIncludes(document.root, &chain, document.source, &problems);
  return problems;
}

}  // namespace engine
