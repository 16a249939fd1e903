// XMLNode and XML: a tree of element and text nodes that scripts walk and edit, parsed from and
// written back to text, and loaded from addresses like LoadVars.
#include <utility>

#include "swf/avm1/data_loads.h"
#include "swf/avm1/vm.h"
#include "swf/avm1/xml_parser.h"

namespace swf::avm1 {

namespace {

// nodeType values as scripts read them. Both constructors turn any requested type other than 3
// into an element.
constexpr double kElementNode = 1;
constexpr double kTextNode = 3;
// Copies and writing walk the tree; deeper than this they stop (parsing refuses such depth).
constexpr int kMaxWalkDepth = 256;
// Links a script bent into a loop (flags can be changed) still end a walk up the tree.
constexpr int kMaxAncestors = 1 << 16;

// The object kind is set only by initNode, so a plain object that happens to carry childNodes or
// parentNode is not treated as a node.
bool isNode(Object* o) { return o && o->kind == ObjectKind::XmlNode; }

// Resolves XMLNode.prototype at call time, falling back to the plain object prototype.
Object* nodeProto(Vm& vm) {
  Object* ctor = vm.get(vm.global(), "XMLNode").asObject();
  Object* proto = ctor ? vm.get(ctor, "prototype").asObject() : nullptr;
  return proto ? proto : vm.objectProto;
}

// The tree's links are own properties of each node, read here without the prototype chain.
Value own(Vm& vm, Object* node, const char* name) {
  // Reads only the node's own property, so nothing on the prototype chain can stand in for a link.
  const Property* p = node->find(vm.key(name));
  return p ? p->value : Value();
}
Object* childList(Vm& vm, Object* node) {
  Object* list = own(vm, node, "childNodes").asObject();
  // Returns null unless childNodes is a real array. Callers take null as "no children to walk".
  return list && list->kind == ObjectKind::Array ? list : nullptr;
}
Object* parentOf(Vm& vm, Object* node) { return isNode(node) ? own(vm, node, "parentNode").asObject() : nullptr; }

// Gives the object node kind, a fresh attributes object, an empty child array and no parent. The
// find calls after this rely on these vm.hidden calls having just created the four properties.
// nodeName and nodeValue stay writable.
void initNode(Vm& vm, Object* node, double type, Value name, Value value) {
  node->kind = ObjectKind::XmlNode;
  vm.hidden(node, "nodeType", Value(type));
  vm.hidden(node, "nodeName", std::move(name));
  vm.hidden(node, "nodeValue", std::move(value));
  vm.hidden(node, "attributes", vm.newObject());
  vm.hidden(node, "childNodes", vm.newArray());
  vm.hidden(node, "parentNode", Value::null());
  // The tree's links change only through the node methods.
  for (const char* link : {"nodeType", "attributes", "childNodes", "parentNode"})
    node->find(vm.key(link))->flags |= kReadOnly | kDontDelete;
}
// A text node keeps its text as nodeValue with a null name; an element keeps it as nodeName with a
// null value.
Object* makeNode(Vm& vm, double type, const std::string& text) {
  Object* node = vm.newObject(nodeProto(vm));
  if (type == kTextNode) initNode(vm, node, type, Value::null(), Value(text));
  else initNode(vm, node, type, Value(text), Value::null());
  return node;
}

// Removes only the first occurrence of the node from its parent's list. parentNode is cleared even
// when there is no parent or the node was not found in the list.
void detach(Vm& vm, Object* node) {
  Object* parent = parentOf(vm, node);
  if (Object* list = parent ? childList(vm, parent) : nullptr) {
    auto& e = list->elements;
    for (auto it = e.begin(); it != e.end(); ++it) {
      if (it->asObject() == node) {
        e.erase(it);
        break;
      }
    }
  }
  vm.hidden(node, "parentNode", Value::null());
}

// A node may not become a child of itself or of one of its own descendants.
bool canAdopt(Vm& vm, Object* parent, Object* child) {
  if (!isNode(parent) || !isNode(child) || !childList(vm, parent)) return false;
  // Walks up from the prospective parent. For example, appending A under its grandchild G walks G,
  // then G's parent, then A, which equals the child, so adoption is refused. A chain longer than
  // kMaxAncestors is refused too.
  int steps = 0;
  for (Object* p = parent; p; p = parentOf(vm, p)) {
    if (p == child || ++steps > kMaxAncestors) return false;
  }
  return true;
}

// Precondition: parent has a child array (canAdopt or makeNode guarantees it). Detaching first
// keeps each node in at most one parent's list. The index is clamped, so SIZE_MAX appends, and the
// length check comes before the insert.
void adopt(Vm& vm, Object* parent, Object* child, std::size_t index) {
  detach(vm, child);
  Object* list = childList(vm, parent);
  vm.checkArrayLength(list->elements.size() + 1);
  index = std::min(index, list->elements.size());
  list->elements.insert(list->elements.begin() + static_cast<std::ptrdiff_t>(index), Value(child));
  vm.hidden(child, "parentNode", Value(parent));
}

// Builds nodes under `root` from what the parser meets.
class TreeBuilder final : public XmlSink {
 public:
  // open_ is the stack of elements still open; the root at its bottom is never popped.
  TreeBuilder(Vm& vm, Object* root) : vm_(vm), open_{root} {}
  void startElement(const std::string& name, const std::vector<std::pair<std::string, std::string>>& attributes) override {
    Object* node = makeNode(vm_, kElementNode, name);
    Object* attrs = own(vm_, node, "attributes").asObject();
    for (const auto& [k, v] : attributes) vm_.set(attrs, k, Value(v));
    // The new element goes under the innermost open element and becomes the innermost itself.
    adopt(vm_, open_.back(), node, SIZE_MAX);
    open_.push_back(node);
  }
  void endElement() override {
    // A stray end tag cannot pop the root, so later content still lands under the document.
    if (open_.size() > 1) open_.pop_back();
  }
  void text(const std::string& text) override { adopt(vm_, open_.back(), makeNode(vm_, kTextNode, text), SIZE_MAX); }

 private:
  Vm& vm_;
  std::vector<Object*> open_;
};

void parseInto(Vm& vm, Object* doc, const std::string& text) {
  // The old children are unlinked but keep their own subtrees, so a script holding one still has a
  // usable tree.
  if (Object* list = childList(vm, doc)) {
    const std::vector<Value> old = list->elements;
    for (const Value& c : old)
      if (isNode(c.asObject())) vm.hidden(c.asObject(), "parentNode", Value::null());
    list->elements.clear();
  }
  TreeBuilder builder(vm, doc);
  XmlParseLimits limits;
  // Input is bounded by the VM's string limit and depth by kMaxWalkDepth, so a parsed tree never
  // goes deeper than serialize and cloneTree walk.
  limits.maxInputBytes = vm.limits().maxStringBytes;
  limits.maxDepth = kMaxWalkDepth;
  // ignoreWhite is read through the prototype chain, where the XML prototype supplies false.
  const XmlParseResult r = ParseXml(text, vm.toBoolean(vm.get(doc, "ignoreWhite")), vm.encoding(), builder, limits);
  vm.set(doc, "status", Value(static_cast<double>(r.status)));
  // An empty declaration is stored as undefined, so nodeToString writes nothing for it.
  vm.set(doc, "xmlDecl", r.xmlDecl.empty() ? Value() : Value(r.xmlDecl));
  vm.set(doc, "docTypeDecl", r.docTypeDecl.empty() ? Value() : Value(r.docTypeDecl));
}

void append(Vm& vm, std::string& out, std::string_view piece) {
  // Output that would pass the VM's string limit abandons the script instead of growing.
  if (out.size() + piece.size() > vm.limits().maxStringBytes) vm.abandon("string too long");
  out += piece;
}

// Writes attributes in enumeration order with escaped values. When empty is true the tag closes
// itself with " />".
void writeOpenTag(Vm& vm, Object* node, std::string& out, bool empty) {
  append(vm, out, "<");
  append(vm, out, vm.toString(own(vm, node, "nodeName")));
  if (Object* attrs = own(vm, node, "attributes").asObject()) {
    for (const std::string& name : vm.enumerate(attrs)) {
      append(vm, out, " " + name + "=\"");
      append(vm, out, XmlEscape(vm.toString(vm.get(attrs, name))));
      append(vm, out, "\"");
    }
  }
  append(vm, out, empty ? " />" : ">");
}

// Writes a node and what is under it, walking with a stack of its own.
std::string serialize(Vm& vm, Object* top) {
  std::string out;
  struct Step {
    Object* node;
    std::size_t next;
  };
  std::vector<Step> stack{{top, 0}};
  while (!stack.empty()) {
    // A list a script made hold a node twice, or its own ancestor, is walked at a price.
    vm.countInstructions(1);
    Step& s = stack.back();
    Object* node = s.node;
    // Any nodeType other than 3 is written as an element.
    const bool text = vm.toNumber(own(vm, node, "nodeType")) == kTextNode;
    const Value name = own(vm, node, "nodeName");
    // An element with a null name, such as a document root, writes its children without tags of
    // its own.
    const bool named = !text && !name.isNullish();
    Object* list = childList(vm, node);
    // The child count is read on every pass, because the list may change between passes.
    const std::size_t count = list && !text ? list->elements.size() : 0;
    if (s.next == 0) {
      if (text) append(vm, out, XmlEscape(vm.toString(own(vm, node, "nodeValue"))));
      else if (named) writeOpenTag(vm, node, out, count == 0);
    }
    // A child may have been taken away by a script run from toString above: look again.
    if (s.next < count && static_cast<int>(stack.size()) < kMaxWalkDepth) {
      Object* child = list->elements[s.next++].asObject();
      // An entry that is not a node is skipped; next has already moved past it.
      if (isNode(child)) stack.push_back({child, 0});
      continue;
    }
    // A closing tag is written only when the node has children, matching the self-closing form
    // used when it had none.
    if (named && count > 0) append(vm, out, "</" + vm.toString(name) + ">");
    stack.pop_back();
  }
  return out;
}

// The copy gets the source's prototype and a shallow copy of its attributes. Children are cloned
// recursively and appended in order; below kMaxWalkDepth levels, nodes are copied without
// children.
Object* cloneTree(Vm& vm, Object* node, bool deep, int depth) {
  vm.countInstructions(1);
  Object* copy = vm.newObject(node->proto);
  initNode(vm, copy, vm.toNumber(own(vm, node, "nodeType")), own(vm, node, "nodeName"), own(vm, node, "nodeValue"));
  Object* from = own(vm, node, "attributes").asObject();
  Object* to = own(vm, copy, "attributes").asObject();
  if (from)
    for (const std::string& name : vm.enumerate(from)) vm.set(to, name, vm.get(from, name));
  if (deep && depth < kMaxWalkDepth) {
    if (Object* list = childList(vm, node)) {
      const std::vector<Value> children = list->elements;
      for (const Value& c : children)
        if (isNode(c.asObject())) adopt(vm, copy, cloneTree(vm, c.asObject(), true, depth + 1), SIZE_MAX);
    }
  }
  return copy;
}

// ---------------------------------------------------------------- XMLNode

Value nodeConstruct(Vm& vm, Object* self, Args& a) {
  // Any first argument other than 3 makes an element, and the second argument becomes its name or
  // its text.
  const double type = vm.toNumber(a[0]) == kTextNode ? kTextNode : kElementNode;
  const std::string text = vm.toString(a[1]);
  if (type == kTextNode) initNode(vm, self, type, Value::null(), Value(text));
  else initNode(vm, self, type, Value(text), Value::null());
  return Value(self);
}

Value firstChild(Vm& vm, Object* self, Args&) {
  Object* list = isNode(self) ? childList(vm, self) : nullptr;
  return list && !list->elements.empty() ? list->elements.front() : Value::null();
}
Value lastChild(Vm& vm, Object* self, Args&) {
  Object* list = isNode(self) ? childList(vm, self) : nullptr;
  return list && !list->elements.empty() ? list->elements.back() : Value::null();
}
// Step is +1 for nextSibling and -1 for previousSibling. Returns null when self has no parent
// list, is not found in it, or sits at that end of it.
template <int Step>
Value sibling(Vm& vm, Object* self, Args&) {
  Object* parent = parentOf(vm, self);
  Object* list = parent ? childList(vm, parent) : nullptr;
  if (!list) return Value::null();
  const auto& e = list->elements;
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (e[i].asObject() != self) continue;
    const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) + Step;
    return j >= 0 && j < static_cast<std::ptrdiff_t>(e.size()) ? e[static_cast<std::size_t>(j)] : Value::null();
  }
  return Value::null();
}

Value appendChild(Vm& vm, Object* self, Args& a) {
  Object* child = a[0].asObject();
  if (canAdopt(vm, self, child)) adopt(vm, self, child, SIZE_MAX);
  return Value();
}
Value insertBefore(Vm& vm, Object* self, Args& a) {
  Object* child = a[0].asObject();
  Object* before = a[1].asObject();
  // before must currently be a child of self and must differ from the node being inserted.
  if (!canAdopt(vm, self, child) || !before || before == child || parentOf(vm, before) != self) return Value();
  // Detaching before the index search matters when the child already sits earlier in the same
  // list. For example, with children [C, B], insertBefore(C, B) first gives [B], then index 0,
  // then [C, B].
  detach(vm, child);
  const auto& e = childList(vm, self)->elements;
  std::size_t index = 0;
  while (index < e.size() && e[index].asObject() != before) ++index;
  adopt(vm, self, child, index);
  return Value();
}
Value removeNode(Vm& vm, Object* self, Args&) {
  if (isNode(self)) detach(vm, self);
  return Value();
}
Value cloneNode(Vm& vm, Object* self, Args& a) {
  if (!isNode(self)) return Value();
  // The copy is deep when the first argument is truthy.
  return Value(cloneTree(vm, self, vm.toBoolean(a[0]), 0));
}
Value hasChildNodes(Vm& vm, Object* self, Args&) {
  Object* list = isNode(self) ? childList(vm, self) : nullptr;
  return Value(list && !list->elements.empty());
}
Value nodeToString(Vm& vm, Object* self, Args&) {
  if (!isNode(self)) return Value("[object Object]");
  std::string out;
  // A node with no node parent and a null name is written as a document.
  if (!isNode(parentOf(vm, self)) && own(vm, self, "nodeName").isNullish()) {
    // A document: its declarations lead.
    for (const char* decl : {"xmlDecl", "docTypeDecl"}) {
      const Value v = vm.get(self, decl);
      if (!v.isNullish()) append(vm, out, vm.toString(v));
    }
  }
  append(vm, out, serialize(vm, self));
  return Value(std::move(out));
}

// ---------------------------------------------------------------- XML

Value xmlConstruct(Vm& vm, Object* self, Args& a) {
  // The document root is an element with a null name, so serialize writes only its children.
  initNode(vm, self, kElementNode, Value::null(), Value::null());
  // A null or undefined argument leaves an empty document and sets no status.
  if (!a[0].isNullish()) parseInto(vm, self, vm.toString(a[0]));
  return Value(self);
}
Value parseXML(Vm& vm, Object* self, Args& a) {
  if (isNode(self)) parseInto(vm, self, vm.toString(a[0]));
  return Value();
}
// A created node has no parent until it is appended or inserted.
Value createElement(Vm& vm, Object*, Args& a) { return Value(makeNode(vm, kElementNode, vm.toString(a[0]))); }
Value createTextNode(Vm& vm, Object*, Args& a) { return Value(makeNode(vm, kTextNode, vm.toString(a[0]))); }

// The default onData: the text becomes the tree, then onLoad tells whether it came.
Value xmlOnData(Vm& vm, Object* self, Args& a) {
  if (!self) return Value();
  // An undefined argument means the load failed. The tree is left as it was, loaded becomes false,
  // and onLoad still runs with false if it is an object.
  const bool ok = !a[0].isUndefined();
  if (ok) parseInto(vm, self, vm.toString(a[0]));
  vm.hidden(self, "loaded", Value(ok));
  const Value onLoad = vm.get(self, "onLoad");
  if (onLoad.isObject()) vm.call(onLoad, self, {Value(ok)});
  return Value();
}
Value xmlLoad(Vm& vm, Object* self, Args& a) {
  if (!self) return Value(false);
  // Returns whether the host accepted the load. No method and no variables are sent.
  return Value(StartDataLoad(vm, self, vm.toString(a[0]), UrlMethod::None, ""));
}
// sendAndLoad(url, target): the answer fills target. Requests carry no body here, and a
// document is no query string, so the address is asked for as it is.
Value xmlSendAndLoad(Vm& vm, Object* self, Args& a) {
  // The answer is delivered to target's onData, not to self's.
  Object* target = a[1].asObject();
  if (!self || !target) return Value(false);
  return Value(StartDataLoad(vm, target, vm.toString(a[0]), UrlMethod::None, ""));
}
Value xmlSend(Vm& vm, Object* self, Args& a) {
  if (!self) return Value(false);
  // The window is empty when no second argument is given. The result is true whatever the host
  // does with the request.
  const std::string window = a[1].isUndefined() ? "" : vm.toString(a[1]);
  vm.host().getUrl(vm.toString(a[0]), window, UrlMethod::None, "");
  return Value(true);
}

}  // namespace

void InstallXmlBuiltins(Vm& vm) {
  Object* g = vm.global();
  Object* nodeProtoObj = vm.newObject();
  Object* node = vm.newNative([](Vm&, Object*, Args&) { return Value(); }, nodeConstruct);
  vm.hidden(node, "prototype", nodeProtoObj);
  vm.hidden(nodeProtoObj, "constructor", node);
  const std::pair<const char*, NativeFunction> getters[] = {
      {"firstChild", firstChild}, {"lastChild", lastChild},
      {"nextSibling", sibling<1>}, {"previousSibling", sibling<-1>}};
  for (const auto& [name, fn] : getters) {
    // The navigation properties are getters on the prototype, hidden from enumeration and not
    // deletable.
    Property& p = nodeProtoObj->put(name, vm.key(name), Value(), kDontEnum | kDontDelete);
    p.getter = vm.newNative(fn);
  }
  vm.method(nodeProtoObj, "appendChild", appendChild);
  vm.method(nodeProtoObj, "insertBefore", insertBefore);
  vm.method(nodeProtoObj, "removeNode", removeNode);
  vm.method(nodeProtoObj, "cloneNode", cloneNode);
  vm.method(nodeProtoObj, "hasChildNodes", hasChildNodes);
  vm.method(nodeProtoObj, "toString", nodeToString);
  vm.hidden(g, "XMLNode", node);

  // The XML prototype inherits from XMLNode's, so documents have every node method and getter.
  Object* xmlProto = vm.newObject(nodeProtoObj);
  Object* xml = vm.newNative([](Vm&, Object*, Args&) { return Value(); }, xmlConstruct);
  vm.hidden(xml, "prototype", xmlProto);
  vm.hidden(xmlProto, "constructor", xml);
  vm.method(xmlProto, "parseXML", parseXML);
  vm.method(xmlProto, "createElement", createElement);
  vm.method(xmlProto, "createTextNode", createTextNode);
  vm.method(xmlProto, "load", xmlLoad);
  vm.method(xmlProto, "sendAndLoad", xmlSendAndLoad);
  vm.method(xmlProto, "send", xmlSend);
  vm.method(xmlProto, "onData", xmlOnData);
  InstallDataLoadMethods(vm, xmlProto);
  // These defaults live on the prototype, so each instance reads them until it sets its own.
  vm.hidden(xmlProto, "ignoreWhite", Value(false));
  vm.hidden(xmlProto, "contentType", Value("application/x-www-form-urlencoded"));
  vm.hidden(g, "XML", xml);
}

}  // namespace swf::avm1
