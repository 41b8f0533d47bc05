/*
 * Turns resource paths into file text, template prototypes and manifest entries, with each public
 * load first passing its path through NormalizePath. Template requests go from LoadTemplate to
 * BuildTemplate and on to TemplateLoader, and Instantiate clones the cached result into the scene.
 * Sprite, audio and skeleton requests fill their map from one JSON manifest on the first call and
 * are plain lookups afterwards. The prototype map, the stack of templates in progress and the
 * manifests are shared mutable state without locking. Failures end in a log line and an empty or
 * null result, except that exceptions from the template loader pass through to the caller.
 */
#include "engine/io/Resources.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/io/PropertyReader.h"
#include "engine/io/TemplateLoader.h"
#include "engine/platform/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// "cat/cat_01" gives "cat_01"; a path without a slash is returned whole.
std::string LastSegment(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// The manifests, each read on first use and keyed by normalized resource path.
struct Resources::Manifests {
    // The flags are kept apart from the maps so that a missing or empty manifest still counts as
    // read; testing for an empty map would reread the file, and repeat its warning, on every
    // lookup.
    bool spritesRead = false;
    bool audioRead = false;
    bool skeletonsRead = false;
    std::unordered_map<std::string, SpritePtr> sprites;
    std::unordered_map<std::string, AudioClipPtr> audio;
    std::unordered_map<std::string, SkeletonDataPtr> skeletons;
};

Resources::Resources(Runtime& rt) : rt_(rt) {}

// The scene (and with it every prototype) is gone before the resources are, so nothing to destroy here.
Resources::~Resources() = default;

void Resources::SetRoot(std::filesystem::path root) {
    ClearCache();
    root_ = std::move(root);
}

// The choice is made on each call, so SetRegistry affects templates built after it, while cached
// prototypes keep the components they already have. The registry is held by pointer and must
// outlive its use here.
const ComponentRegistry& Resources::Registry() const {
    return registry_ ? *registry_ : ComponentRegistry::Global();
}

// Works on the text alone and never touches the disk. For example "a\.\b//c/" becomes "a/./b//c/",
// whose segments a, ., b, empty, c, empty are joined as "a/b/c". `why` is written only on refusal.
std::optional<std::string> Resources::NormalizePath(std::string_view path, std::string* why) {
    auto refuse = [&](const char* reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    std::string p(path);
    // Must come before the checks: it lets a leading backslash count as absolute and "..\x" split
    // into a ".." segment.
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.find('\0') != std::string::npos) return refuse("the path contains a NUL character");
    if (!p.empty() && p.front() == '/') return refuse("absolute paths are not allowed");
    if (p.find(':') != std::string::npos) return refuse("drives and URL schemes are not allowed");
    std::string out;
    std::size_t start = 0;
    // The bound is inclusive so that an empty path or a trailing slash yields one last empty
    // segment, which is skipped. The loop ends because the last segment sets start to size + 1.
    while (start <= p.size()) {
        std::size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        std::string_view seg(p.data() + start, end - start);
        // Whole segments are compared, so a name like "a..b" passes, while "a/../b" is refused
        // even though it would stay under the root.
        if (seg == "..") return refuse("'..' segments are not allowed");
        if (!seg.empty() && seg != ".") {
            if (!out.empty()) out += '/';
            out += seg;
        }
        start = end + 1;
    }
    if (out.empty()) return refuse("the path is empty");
    return out;
}

std::optional<std::filesystem::path> Resources::FilePath(std::string_view path) const {
    std::string why;
    auto norm = NormalizePath(path, &why);
    if (!norm) {
        Log::Error("Resources: refused path '" + std::string(path) + "': " + why);
        return std::nullopt;
    }
    return root_ / *norm;
}

bool Resources::Exists(std::string_view path) const {
    auto file = FilePath(path);
    // The error_code overload keeps a file system error from throwing; it simply counts as not
    // existing.
    std::error_code ec;
    return file && std::filesystem::is_regular_file(*file, ec);
}

std::optional<std::string> Resources::ReadText(std::string_view path) const {
    auto file = FilePath(path);
    if (!file) return std::nullopt;
    std::error_code ec;
    std::ifstream in;
    // The type is checked first so that a directory is reported as not found rather than opened.
    // Binary mode keeps the bytes as they are, without newline translation.
    if (std::filesystem::is_regular_file(*file, ec)) in.open(*file, std::ios::binary);
    if (!in.is_open()) {
        Log::Warning("Resources: '" + std::string(path) + "' not found under " + root_.string());
        return std::nullopt;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes "Common/Button" and "Common/Button.json" share one cache entry. Only one suffix is
// removed, and the comparison is case-sensitive.
std::optional<std::string> Resources::TemplateKey(std::string_view path, std::string* why) const {
    auto key = NormalizePath(path, why);
    if (key && key->ends_with(".json")) key->resize(key->size() - 5);
    // A path of just ".json" passes NormalizePath but has nothing left once the suffix is cut.
    if (key && key->empty()) {
        if (why) *why = "the path is empty";
        return std::nullopt;
    }
    return key;
}

const SceneObject* Resources::LoadTemplate(std::string_view path) {
    std::string why;
    auto key = TemplateKey(path, &why);
    if (!key) {
        Log::Error("Resources: refused template path '" + std::string(path) + "': " + why);
        return nullptr;
    }
    // The map holds a Ref, so a prototype destroyed elsewhere shows up as null; its stale entry is
    // dropped and the template is built again.
    if (auto it = prototypes_.find(*key); it != prototypes_.end()) {
        if (SceneObject* proto = it->second.Get()) return proto;
        prototypes_.erase(it);
    }
    // If A nests B and B nests A, loading_ is [A, B] when A is requested again. A is not in the
    // cache yet, because entries are added only after a build returns, so this check is what stops
    // the recursion.
    if (std::find(loading_.begin(), loading_.end(), *key) != loading_.end()) {
        Log::Error(*key + ": the template is already being loaded (nested template cycle)");
        return nullptr;
    }
    SceneObject* proto = BuildTemplate(*key);
    // Only successes are cached; a template that failed is read again, and its errors logged
    // again, on the next request.
    if (proto) prototypes_[*key] = Ref<SceneObject>(proto);
    return proto;
}

// Expects a key from TemplateKey, already normalized and without its suffix, since it is joined to
// the root unchecked.
SceneObject* Resources::BuildTemplate(const std::string& key) {
    std::filesystem::path file = root_ / "templates" / (key + ".json");
    std::error_code ec;
    std::ifstream in;
    if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
    if (!in.is_open()) {
        Log::Error(key + ": template file not found (" + file.string() + ")");
        return nullptr;
    }
    nlohmann::json doc;
    try {
        // The flags are: no callback, throw on errors, and accept comments in the JSON.
        doc = nlohmann::json::parse(in, nullptr, true, true);
    } catch (const nlohmann::json::exception& e) {
        Log::Error(key + ": not valid JSON: " + e.what());
        return nullptr;
    }
    // Pushed only after the early returns, so from here on each way out has to pop exactly once.
    loading_.push_back(key);
    SceneObject* proto = nullptr;
    try {
        TemplateLoader loader(rt_.GetScene(), *this, Registry(), key);
        proto = loader.Build(doc);
    } catch (...) {
        // Without this pop, a later load of the same template would be mistaken for a cycle.
        loading_.pop_back();
        throw;
    }
    loading_.pop_back();
    return proto;
}

SceneObject* Resources::Instantiate(std::string_view path, SceneObject* parent) {
    // Checked before loading, so a request that cannot succeed builds nothing. A null parent is
    // allowed.
    if (parent && parent->IsDestroyed()) {
        Log::Error("Resources: cannot instantiate '" + std::string(path) + "' under a destroyed object");
        return nullptr;
    }
    const SceneObject* proto = LoadTemplate(path);
    if (!proto) return nullptr;
    return rt_.GetScene().Clone(*proto, parent);
}

void Resources::ClearCache() {
    // The map is emptied before anything is destroyed, so the loop runs over a private copy and a
    // lookup made meanwhile cannot find a prototype on its way out. The clear() is there because a
    // moved-from map has no guaranteed content.
    auto protos = std::move(prototypes_);
    prototypes_.clear();
    for (auto& [key, ref] : protos)
        if (SceneObject* p = ref.Get()) rt_.GetScene().Destroy(p);
    // Sprites, clips and skeletons still held by callers stay alive through their shared pointers,
    // but later loads create new objects, so old and new pointers to the same path differ.
    manifests_.reset();
}

// The reference is valid only until ClearCache or SetRoot runs.
Resources::Manifests& Resources::GetManifests() {
    if (!manifests_) manifests_ = std::make_unique<Manifests>();
    return *manifests_;
}

std::optional<std::string> Resources::ReadManifest(const char* file) {
    std::filesystem::path p = root_ / file;
    std::error_code ec;
    std::ifstream in;
    if (std::filesystem::is_regular_file(p, ec)) in.open(p, std::ios::binary);
    if (!in.is_open()) {
        Log::Warning(std::string("Resources: manifest ") + file + " not found under " + root_.string());
        return std::nullopt;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

// Parses a manifest and calls `entry` for every member with a reader over it; entries with errors are
// logged and left out.
template <class F> void ForEachEntry(const char* file, const std::optional<std::string>& text, F&& entry) {
    if (!text) return;
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(*text, nullptr, true, true);
    } catch (const nlohmann::json::exception& e) {
        Log::Error(std::string(file) + ": not valid JSON: " + e.what());
        return;
    }
    if (!doc.is_object()) {
        Log::Error(std::string(file) + ": expected an object keyed by resource path");
        return;
    }
    for (auto& [key, value] : doc.items()) {
        std::string why;
        auto path = Resources::NormalizePath(key, &why);
        std::string loc = std::string(file) + ": " + key;
        if (!path) {
            Log::Error(loc + ": " + why);
            continue;
        }
        if (!value.is_object()) {
            Log::Error(loc + ": expected an object");
            continue;
        }
        std::vector<std::string> errors;
        // The context has no root, resources or registry, so callbacks can read plain values but
        // not references or resource paths. Errors are collected here, which lets the callback see
        // whether its entry is sound.
        PropertyReader r(value, loc, PropertyReader::Context{nullptr, nullptr, nullptr, &errors});
        entry(*path, r, errors);
        for (auto& e : errors) Log::Error(e);
    }
}

} // namespace

SpritePtr Resources::LoadSprite(std::string_view path, bool warnIfMissing) {
    std::string why;
    auto key = NormalizePath(path, &why);
    if (!key) {
        Log::Error("Resources: refused sprite path '" + std::string(path) + "': " + why);
        return nullptr;
    }
    Manifests& m = GetManifests();
    if (!m.spritesRead) {
        // Set before reading, so a manifest that is missing or broken is not tried again until the
        // cache is cleared.
        m.spritesRead = true;
        ForEachEntry("sprites.json", ReadManifest("sprites.json"),
                     [&](const std::string& p, const PropertyReader& r, std::vector<std::string>& errors) {
                         auto s = std::make_shared<Sprite>();
                         s->path = p;
                         s->name = LastSegment(p);
                         // A missing size gives 0 by 0, which passes the check below; only
                         // negative values are refused.
                         s->size = r.Vec2("size", {});
                         s->pivot = r.Vec2("pivot", {0.5f, 0.5f});
                         s->pixelsPerUnit = r.Float("pixelsPerUnit", 100);
                         if (s->size.x < 0 || s->size.y < 0) r.Error("size", "must not be negative");
                         if (s->pixelsPerUnit <= 0) r.Error("pixelsPerUnit", "must be above 0");
                         // Holds both the reader's own shape errors and the range errors reported
                         // just above, as r.Error writes to the same vector.
                         if (errors.empty()) m.sprites[p] = std::move(s);
                     });
    }
    // Both sides use normalized paths, so asking for "cat\cat_01" finds the entry "cat/cat_01".
    auto it = m.sprites.find(*key);
    if (it != m.sprites.end()) return it->second;
    if (warnIfMissing) Log::Warning("Resources: sprite '" + *key + "' is not in sprites.json");
    return nullptr;
}

AudioClipPtr Resources::LoadAudio(std::string_view path, bool warnIfMissing) {
    std::string why;
    auto key = NormalizePath(path, &why);
    if (!key) {
        Log::Error("Resources: refused audio path '" + std::string(path) + "': " + why);
        return nullptr;
    }
    Manifests& m = GetManifests();
    if (!m.audioRead) {
        // Each manifest has its own flag, so loading a clip does not read the sprite or skeleton
        // files.
        m.audioRead = true;
        ForEachEntry("audio.json", ReadManifest("audio.json"),
                     [&](const std::string& p, const PropertyReader& r, std::vector<std::string>& errors) {
                         auto c = std::make_shared<AudioClip>();
                         c->path = p;
                         c->name = LastSegment(p);
                         // A clip listed without a length is kept with length 0.
                         c->length = r.Float("length", 0);
                         if (c->length < 0) r.Error("length", "must not be negative");
                         if (errors.empty()) m.audio[p] = std::move(c);
                     });
    }
    auto it = m.audio.find(*key);
    if (it != m.audio.end()) return it->second;
    if (warnIfMissing) Log::Warning("Resources: audio clip '" + *key + "' is not in audio.json");
    return nullptr;
}

SkeletonDataPtr Resources::LoadSkeleton(std::string_view path, bool warnIfMissing) {
    std::string why;
    auto key = NormalizePath(path, &why);
    if (!key) {
        Log::Error("Resources: refused skeleton path '" + std::string(path) + "': " + why);
        return nullptr;
    }
    Manifests& m = GetManifests();
    if (!m.skeletonsRead) {
        m.skeletonsRead = true;
        ForEachEntry("skeletons.json", ReadManifest("skeletons.json"),
                     [&](const std::string& p, const PropertyReader& r, std::vector<std::string>& errors) {
                         auto s = std::make_shared<SkeletonData>();
                         s->name = p;
                         // Two views of the same object: the raw JSON supplies the animation
                         // names, which the reader cannot list, and the reader supplies checked
                         // lengths and error locations.
                         PropertyReader anims = r.Nested("animations");
                         if (const nlohmann::json* list = r.Json("animations"); list && list->is_object())
                             for (auto& [name, length] : list->items()) {
                                 float l = anims.Float(name, 0);
                                 if (l < 0) anims.Error(name, "must not be negative");
                                 s->animations[name] = l;
                             }
                         // One bad length drops the whole skeleton, not just that animation. An
                         // entry without "animations" is kept with an empty list.
                         if (errors.empty()) m.skeletons[p] = std::move(s);
                     });
    }
    auto it = m.skeletons.find(*key);
    if (it != m.skeletons.end()) return it->second;
    if (warnIfMissing) Log::Warning("Resources: skeleton '" + *key + "' is not in skeletons.json");
    return nullptr;
}

} // namespace engine
