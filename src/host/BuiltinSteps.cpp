/*
 * Turns script lines into actions on the running game and checks of its scene. The registration at
 * the end ties each word and argument pattern to a handler, which finds objects through the script
 * context, runs frames or sends input, and throws StepError when the step fails. Printing steps
 * write to the context's output and flush it. Handlers keep no state of their own between steps;
 * what lasts is in the runtime and the loop.
 */
#include "host/BuiltinSteps.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/input/InputDriver.h"
#include "host/FrameClock.h"
#include "host/HostLoop.h"
#include "host/ScriptContext.h"
#include "host/StepTable.h"

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace host {

namespace {

std::string ShownPath(const engine::SceneObject& o) { return "/" + o.Path(); }

// Made anew for each input step, so nothing stored in the driver object itself carries over from a
// "down" to the later "up".
engine::InputDriver Driver(ScriptContext& c) {
    return engine::InputDriver(c.Runtime(), FrameClock::kFrameSeconds);
}

// Turns a failed input result into a failed step, keeping the driver's own message.
void Check(const engine::TapResult& r) {
    if (!r) throw StepError(r.message);
}

// The object's own Text, else the first one below it.
const engine::Text* TextOf(const engine::SceneObject& o) {
    if (auto* t = o.Get<engine::Text>()) return t;
    return o.GetInChildren<engine::Text>(true);
}

// Same order as TextOf: an Image on the object wins over one below it.
const engine::Image* ImageOf(const engine::SceneObject& o) {
    if (auto* i = o.Get<engine::Image>()) return i;
    return o.GetInChildren<engine::Image>(true);
}

std::string SpriteName(const engine::SpritePtr& s) { return s ? s->path : std::string("(none)"); }

std::string ActiveState(const engine::SceneObject& o) {
    if (o.ActiveInHierarchy()) return "active";
    // Reached only when the object is not active in the scene; if its own switch is still on, the
    // cause must be a parent.
    return o.ActiveSelf() ? "inactive (a parent is inactive)" : "inactive";
}

std::string ComponentList(const engine::SceneObject& o) {
    std::string out;
    for (auto& c : o.Components()) {
        // Destroyed components can still be in the list, so they are passed over rather than shown
        // as present.
        if (c->IsDestroyed()) continue;
        out += (out.empty() ? "" : ", ") + ComponentName(*c);
        if (!c->Enabled()) out += " (disabled)";
    }
    return out;
}

void ExpectState(ScriptContext& c, const ParsedStep& s) {
    const std::string& path = s.Text(0);
    const std::string& what = s.Text(1);
    std::string why;
    engine::SceneObject* o = c.Find(path, &why);
    // Handled before the null check below, because for this word alone not finding the object is
    // the success.
    if (what == "missing") {
        if (o) throw StepError("'" + path + "' exists (" + ShownPath(*o) + ", " + ActiveState(*o) + ")");
        return;
    }
    if (!o) throw StepError("no object at '" + path + "': " + why);
    // For "exists" neither this test nor the next applies, so having found the object is enough.
    if (what == "active" && !o->ActiveInHierarchy())
        throw StepError("'" + path + "' is " + ActiveState(*o) + ", expected active");
    if (what == "inactive" && o->ActiveInHierarchy())
        throw StepError("'" + path + "' is active, expected inactive");
}

void ExpectText(ScriptContext& c, const ParsedStep& s, bool substring) {
    engine::SceneObject& o = c.Require(s.Text(0));
    const engine::Text* t = TextOf(o);
    if (!t) throw StepError("'" + s.Text(0) + "' has no Text (on it or below it)");
    // Index 1 is the pattern's fixed word ("text" or "text~"), so the wanted string is argument 2.
    const std::string& want = s.Text(2);
    bool ok = substring ? t->text.find(want) != std::string::npos : t->text == want;
    if (!ok)
        throw StepError("'" + s.Text(0) + "' text is " + Quote(t->text) + ", expected " +
                        (substring ? "it to contain " : "") + Quote(want));
}

void ExpectSprite(ScriptContext& c, const ParsedStep& s) {
    engine::SceneObject& o = c.Require(s.Text(0));
    const engine::Image* image = ImageOf(o);
    if (!image) throw StepError("'" + s.Text(0) + "' has no Image (on it or below it)");
    const engine::SpritePtr& sprite = image->activeSprite();
    const std::string& want = s.Text(2);
    // A sprite matches by its full path or its short name. With no sprite shown, only an empty
    // expected string passes.
    bool ok = sprite ? (sprite->path == want || sprite->name == want) : want.empty();
    if (!ok)
        throw StepError("'" + s.Text(0) + "' sprite is " + SpriteName(sprite) + ", expected " + Quote(want));
}

// Runs frames until the text at the path differs from what it was when the step began (a value drawn
// elsewhere, such as a reward the server chose). Frames in which the object cannot be found, or has no
// Text, are no change: the wait goes on.
void WaitTextChange(ScriptContext& c, const ParsedStep& s) {
    const std::string& path = s.Text(0);
    const double seconds = s.Has(1) ? s.Number(1) : 5;
    const engine::Text* first = TextOf(c.Require(path));
    if (!first) throw StepError("'" + path + "' has no Text (on it or below it)");
    // Copied, because the Text may change or be destroyed while frames run.
    const std::string before = first->text;
    const double start = c.Loop().Elapsed();
    // The small tolerance keeps rounding in the summed frame times from costing an extra frame: a
    // 5 s wait begun at 12 s ends at 16.9999999 as well as at 17. A wait of 0 s runs no frame and
    // fails.
    while (c.Loop().Elapsed() < start + seconds - 1e-6) {
        c.RunFrames(1);
        // Looked up again after every frame, since the game may have destroyed or rebuilt the
        // object in the meantime.
        const engine::SceneObject* o = c.Find(path);
        const engine::Text* t = o ? TextOf(*o) : nullptr;
        if (t && t->text != before) {
            c.Out() << "  text " << Quote(t->text) << " after " << c.Loop().Elapsed() - start << " s\n";
            c.Out().flush();
            return;
        }
    }
    // A stream writes 5 as "5", where std::to_string would give "5.000000".
    std::ostringstream limit;
    limit << seconds;
    throw StepError("'" + path + "' text stayed " + Quote(before) + " for " + limit.str() + " s");
}

// "/" (any number of slashes and nothing else) names the scene root, the parent of the root objects.
bool IsSceneRoot(std::string_view path) {
    // "/" and "//" qualify; "/Canvas" does not, and neither does an empty path.
    return !path.empty() && path.find_first_not_of('/') == std::string_view::npos;
}

// The scene's root list can still hold destroyed objects; printing goes through this filter to
// leave them out.
std::vector<engine::SceneObject*> LiveRoots(ScriptContext& c) {
    std::vector<engine::SceneObject*> roots;
    for (engine::SceneObject* root : c.Runtime().GetScene().Roots())
        if (!root->IsDestroyed()) roots.push_back(root);
    return roots;
}

void Print(ScriptContext& c, const ParsedStep& s) {
    std::ostream& out = c.Out();
    if (IsSceneRoot(s.Text(0))) {
        std::string names;
        for (engine::SceneObject* root : LiveRoots(c)) names += (names.empty() ? "" : ", ") + root->Name();
        out << "  /: the scene root\n";
        out << "  root objects: " << (names.empty() ? "(none)" : names) << "\n";
        out.flush();
        return;
    }
    engine::SceneObject& o = c.Require(s.Text(0));
    out << "  " << ShownPath(o) << ": " << ActiveState(o) << "\n";
    out << "  components: " << (o.Components().empty() ? "(none)" : ComponentList(o)) << "\n";
    // Only the object's own Text and Image are printed, while the expect steps also accept one
    // below it. A text that "expect" finds may therefore be absent here.
    if (auto* t = o.Get<engine::Text>()) out << "  text: " << Quote(t->text) << "\n";
    if (auto* i = o.Get<engine::Image>()) out << "  sprite: " << SpriteName(i->activeSprite()) << "\n";
    out.flush();
}

// Prints the object and then, depth first, its children. The line is written before the depth is
// tested, so a maxDepth of 0 still shows the object itself; a negative maxDepth sets no limit.
void TreeLines(std::ostream& out, const engine::SceneObject& o, int level, int maxDepth) {
    out << std::string(2 * static_cast<std::size_t>(level + 1), ' ') << o.Name();
    // Marks only objects switched off themselves; children of an inactive parent carry no mark of
    // their own.
    if (!o.ActiveSelf()) out << " (inactive)";
    std::string comps = ComponentList(o);
    if (!comps.empty()) out << " [" << comps << "]";
    out << "\n";
    if (maxDepth >= 0 && level >= maxDepth) return;
    for (engine::SceneObject* child : o.Children())
        if (!child->IsDestroyed()) TreeLines(out, *child, level + 1, maxDepth);
}

// A null path lists the root objects at level 0. With "/" they move to level 1 below the heading,
// so "tree / 1" shows the roots alone, while "tree 1" shows the roots and their children.
void Tree(ScriptContext& c, const std::string* path, int maxDepth) {
    std::ostream& out = c.Out();
    if (path && IsSceneRoot(*path)) {
        // The scene root heads the tree; the root objects are its children.
        out << "  / (the scene root)\n";
        // Needed because TreeLines prints its object whatever the depth; without this test "tree /
        // 0" would list the roots too.
        if (maxDepth != 0)
            for (engine::SceneObject* root : LiveRoots(c)) TreeLines(out, *root, 1, maxDepth);
    } else if (path) {
        TreeLines(out, c.Require(*path), 0, maxDepth);
    } else {
        for (engine::SceneObject* root : LiveRoots(c)) TreeLines(out, *root, 0, maxDepth);
    }
    out.flush();
}

void Pause(ScriptContext& c, bool paused) {
    c.Runtime().QueuePause(paused);
    // The change is only queued above, so a frame is run within the same step to give the runtime
    // a chance to act on it before the next script line.
    c.RunFrames(1);
}

} // namespace

// Several definitions share a word ("expect", "tree") and differ in their argument pattern.
// Handlers read arguments by position in that pattern, so changing a pattern means checking the
// indexes its handler uses.
void RegisterBuiltinSteps(StepTable& t) {
    t.Add(
        {"wait", "NUMBER:seconds", [](ScriptContext& c, const ParsedStep& s) { c.RunSeconds(s.Number(0)); }});
    t.Add({"frames", "INT:count",
           [](ScriptContext& c, const ParsedStep& s) { c.RunFrames(static_cast<int>(s.Number(0))); }});

    t.Add({"tap", "PATH",
           [](ScriptContext& c, const ParsedStep& s) { Check(Driver(c).Tap(c.Require(s.Text(0)))); }});
    t.Add({"down", "PATH",
           [](ScriptContext& c, const ParsedStep& s) { Check(Driver(c).Down(c.Require(s.Text(0)))); }});
    t.Add({"up", "PATH", [](ScriptContext& c, const ParsedStep& s) { Driver(c).Up(c.Require(s.Text(0))); }});
    t.Add({"drag", "PATH:from PATH:to [INT:steps]", [](ScriptContext& c, const ParsedStep& s) {
               engine::SceneObject& from = c.Require(s.Text(0));
               engine::SceneObject& to = c.Require(s.Text(1));
               int steps = s.Has(2) ? static_cast<int>(s.Number(2)) : 5;
               // Checked after both objects are looked up but before any input is sent, so a
               // refused drag leaves the game untouched.
               if (steps < 1) throw StepError("a drag needs at least 1 step");
               Check(Driver(c).Drag(from, to, steps));
           }});
    t.Add({"back", "", [](ScriptContext& c, const ParsedStep&) { Driver(c).Back(); }});

    t.Add({"expect", "PATH exists|missing|active|inactive", ExpectState});
    t.Add({"expect", "PATH text STRING:text",
           [](ScriptContext& c, const ParsedStep& s) { ExpectText(c, s, false); }});
    t.Add({"expect", "PATH text~ STRING:substring",
           [](ScriptContext& c, const ParsedStep& s) { ExpectText(c, s, true); }});
    t.Add({"expect", "PATH sprite STRING:sprite", ExpectSprite});
    t.Add({"wait-text-change", "PATH [NUMBER:seconds]", WaitTextChange});
    // Long stretches (a walk of an hour) in frames of the longest delta the real clock hands the game.
    t.Add({"fast-forward", "NUMBER:seconds", [](ScriptContext& c, const ParsedStep& s) {
               // Tested before any frame runs, so a refused step does not advance the game.
               if (!c.Loop().Clock().Fast()) throw StepError("fast-forward needs --fast");
               c.RunSecondsInFrames(s.Number(0), FrameClock::kMaxDeltaSeconds);
           }});

    t.Add({"print", "PATH", Print});
    // A lone number is a depth; quote it to name an object called "2".
    t.Add({"tree", "INT:depth",
           [](ScriptContext& c, const ParsedStep& s) { Tree(c, nullptr, static_cast<int>(s.Number(0))); }});
    t.Add({"tree", "[PATH] [INT:depth]", [](ScriptContext& c, const ParsedStep& s) {
               // A bare "tree" gives a null path and depth -1: every live root with no depth
               // limit.
               Tree(c, s.Has(0) ? &s.Text(0) : nullptr, s.Has(1) ? static_cast<int>(s.Number(1)) : -1);
           }});

    t.Add({"pause", "", [](ScriptContext& c, const ParsedStep&) { Pause(c, true); }});
    t.Add({"resume", "", [](ScriptContext& c, const ParsedStep&) { Pause(c, false); }});
}

} // namespace host
