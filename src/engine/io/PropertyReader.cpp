/*
 * Reads typed values out of a JSON object, giving the caller's default for a missing or null key
 * and reporting values of the wrong kind with their location. The simple getters fetch a value
 * through Json, convert it and, on a mismatch, pass a short description to Error, which prefixes
 * the path built by At. Object references are looked up from the context's root by ResolveObject,
 * on which ResolveComponent builds. Sprites, clips and skeletons must pass ResourcePath before the
 * context's resources are asked to load them.
 */
#include "engine/io/PropertyReader.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Guarded.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Resources.h"
#include "engine/platform/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>

namespace engine {

namespace {

const nlohmann::json& EmptyObject() {
    // Static because a PropertyReader keeps the address of its JSON: Nested returns readers on
    // this object that live on after the call.
    static const nlohmann::json empty = nlohmann::json::object();
    return empty;
}

// Short description of a JSON value for messages.
std::string Describe(const nlohmann::json& v) {
    std::string s = v.dump();
    // A longer text is cut to 37 characters plus three dots, 40 in all; one of exactly 40 is kept
    // whole.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// Gives the value of one hexadecimal digit, or -1, which no digit can yield; 'c' gives 2 + 10 =
// 12.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseHexColor(std::string_view s, Color& out) {
    if (s.empty() || s[0] != '#') return false;
    s.remove_prefix(1);
    if (s.size() != 6 && s.size() != 8) return false;
    // Alpha starts at 1, so the six-digit form is opaque. "#FF8000" runs the loop three times and
    // gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha still 1.
    float ch[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Assigned only after the digits have passed, so a failed parse leaves out untouched.
    out = Color{ch[0], ch[1], ch[2], ch[3]};
    return true;
}

bool AsInt(const nlohmann::json& v, int& out) {
    if (v.is_number_integer()) {
        // The JSON parser keeps non-negative integers as unsigned, and the largest of them do not
        // fit int64_t. Comparing them unsigned avoids a wrap: 3000000000 is refused here instead
        // of turning negative.
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
            out = static_cast<int>(u);
            return true;
        }
        auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (v.is_number_float()) {
        // A float passes when it is whole and in range: 3.0 gives 3 and 3.5 is refused. The range
        // test must come before the cast, which is undefined for a double that does not fit; NaN
        // and infinity fail the condition too.
        double d = v.get<double>();
        if (std::floor(d) != d || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

bool AsFloats(const nlohmann::json& v, std::size_t minCount, std::size_t maxCount, float* out,
              std::size_t& count) {
    // The upper bound protects out, which must have room for maxCount floats.
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A bad element can leave out partly filled, so callers must discard it on false. After a
        // shorter array the remaining entries keep what the caller put there, which is how Vec3
        // and Color fill in a missing last component.
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    count = v.size();
    return true;
}

// The list at `key` when every element passes `read`; otherwise an error and the default.
template <class T, class F>
std::vector<T> ReadList(const PropertyReader& p, std::string_view key, std::vector<T> def, const char* what,
                        F read) {
    const nlohmann::json* v = p.Json(key);
    if (!v) return def;
    std::vector<T> out;
    // One bad element rejects the whole list: [1, "a", 3] read as numbers stops at index 1 and
    // returns the default with a single error. An empty array is valid and gives an empty list,
    // not the default.
    bool ok = v->is_array();
    for (std::size_t i = 0; ok && i < v->size(); ++i) {
        T x{};
        ok = read((*v)[i], x);
        if (ok) out.push_back(std::move(x));
    }
    if (ok) return out;
    p.Error(key, std::string("expected ") + what + ", got " + Describe(*v));
    return def;
}

} // namespace

// Only the address of props is stored, so the JSON must outlive this reader and the ones Nested
// makes from it.
PropertyReader::PropertyReader(const nlohmann::json& props, std::string location, Context ctx)
    : props_(&props), location_(std::move(location)), ctx_(ctx) {}

const nlohmann::json* PropertyReader::Json(std::string_view key) const {
    if (!props_->is_object()) return nullptr;
    auto it = props_->find(key);
    // JSON null counts as absent, so the getters return their default for it without an error.
    if (it == props_->end() || it->is_null()) return nullptr;
    return &*it;
}

std::string PropertyReader::At(std::string_view key) const {
    // With location "hero" the key "speed" gives "hero/speed". An empty key names the location
    // itself, and an empty location leaves just the key.
    if (key.empty()) return location_;
    return location_.empty() ? std::string(key) : location_ + "/" + std::string(key);
}

void PropertyReader::Error(std::string_view key, std::string_view message) const {
    std::string msg = At(key) + ": ";
    msg += message;
    // A caller that supplies an error list gets the message there, and nothing is logged.
    if (ctx_.errors)
        ctx_.errors->push_back(std::move(msg));
    else
        Log::Error(msg);
}

bool PropertyReader::Bool(std::string_view key, bool def) const {
    const nlohmann::json* v = Json(key);
    if (!v) return def;
    if (v->is_boolean()) return v->get<bool>();
    Error(key, "expected true or false, got " + Describe(*v));
    return def;
}

int PropertyReader::Int(std::string_view key, int def) const {
    const nlohmann::json* v = Json(key);
    if (!v) return def;
    int out = 0;
    if (AsInt(*v, out)) return out;
    Error(key, "expected a whole number, got " + Describe(*v));
    return def;
}

float PropertyReader::Float(std::string_view key, float def) const {
    const nlohmann::json* v = Json(key);
    if (!v) return def;
    if (v->is_number()) return v->get<float>();
    Error(key, "expected a number, got " + Describe(*v));
    return def;
}

std::string PropertyReader::String(std::string_view key, std::string def) const {
    const nlohmann::json* v = Json(key);
    if (!v) return def;
    if (v->is_string()) return v->get<std::string>();
    Error(key, "expected a string, got " + Describe(*v));
    return def;
}

// The parameter type is qualified because, inside the class, Vec2 names this method and hides the
// type.
engine::Vec2 PropertyReader::Vec2(std::string_view key, engine::Vec2 def) const {
    const nlohmann::json* v = Json(key);
    if (!v) return def;
    float f[2];
    std::size_t n = 0;
    if (AsFloats(*v, 2, 2, f, n)) return {f[0], f[1]};
    Error(key, "expected [x, y], got " + Describe(*v));
    return def;
}

engine::Vec3 PropertyReader::Vec3(std::string_view key, engine::Vec3 def) const {
    const nlohmann::json* v = Json(key);
    if (!v) return def;
    // Two elements are enough, so z starts as the default's: [1, 2] with default (0, 0, 5) gives
    // (1, 2, 5).
    float f[3] = {0, 0, def.z};
    std::size_t n = 0;
    if (AsFloats(*v, 2, 3, f, n)) return {f[0], f[1], f[2]};
    Error(key, "expected [x, y, z], got " + Describe(*v));
    return def;
}

engine::Vec4 PropertyReader::Vec4(std::string_view key, engine::Vec4 def) const {
    const nlohmann::json* v = Json(key);
    if (!v) return def;
    float f[4];
    std::size_t n = 0;
    if (AsFloats(*v, 4, 4, f, n)) return {f[0], f[1], f[2], f[3]};
    Error(key, "expected [x, y, z, w], got " + Describe(*v));
    return def;
}

engine::Color PropertyReader::Color(std::string_view key, engine::Color def) const {
    const nlohmann::json* v = Json(key);
    if (!v) return def;
    if (v->is_string()) {
        engine::Color c;
        // A string that does not parse falls through to the error below, like an array of the
        // wrong shape.
        if (ParseHexColor(v->get<std::string>(), c)) return c;
    } else {
        // Three elements leave alpha at 1. The numbers are not clamped, so components above 1 pass
        // through.
        float f[4] = {1, 1, 1, 1};
        std::size_t n = 0;
        if (AsFloats(*v, 3, 4, f, n)) return {f[0], f[1], f[2], f[3]};
    }
    Error(key, "expected [r, g, b, a] or \"#RRGGBB[AA]\", got " + Describe(*v));
    return def;
}

std::vector<std::string> PropertyReader::StringList(std::string_view key,
                                                    std::vector<std::string> def) const {
    return ReadList(*this, key, std::move(def), "a list of strings",
                    [](const nlohmann::json& v, std::string& x) {
                        if (!v.is_string()) return false;
                        x = v.get<std::string>();
                        return true;
                    });
}

std::vector<float> PropertyReader::FloatList(std::string_view key, std::vector<float> def) const {
    return ReadList(*this, key, std::move(def), "a list of numbers", [](const nlohmann::json& v, float& x) {
        if (!v.is_number()) return false;
        x = v.get<float>();
        return true;
    });
}

std::vector<int> PropertyReader::IntList(std::string_view key, std::vector<int> def) const {
    // Elements follow the rules of Int, so 2.0 is accepted as 2 and 2.5 rejects the list.
    return ReadList(*this, key, std::move(def), "a list of whole numbers", AsInt);
}

bool PropertyReader::ReadEnum(std::string_view key, const nlohmann::json& v,
                              const std::vector<std::pair<std::string_view, int>>& table, int& out) const {
    if (v.is_string()) {
        // Names are compared exactly, including case, and the first match wins.
        auto s = v.get<std::string>();
        for (auto& [name, value] : table)
            if (name == s) {
                out = value;
                return true;
            }
    } else {
        int n = 0;
        // A number is accepted only when the table contains it, so out receives no value outside
        // the table; on failure it is left as it was.
        if (AsInt(v, n))
            for (auto& [name, value] : table)
                if (value == n) {
                    out = value;
                    return true;
                }
    }
    std::string names;
    for (auto& [name, value] : table) names += (names.empty() ? "" : ", ") + std::string(name);
    Error(key, "expected one of " + names + ", got " + Describe(v));
    return false;
}

PropertyReader PropertyReader::Nested(std::string_view key) const {
    // The child's location is built before the value is checked, so even the reader for a missing
    // object reports the right path.
    std::string loc = At(key);
    const nlohmann::json* v = Json(key);
    // A missing object acts as an empty one, so reads on the result give their defaults and the
    // caller needs no check.
    if (!v) return PropertyReader(EmptyObject(), std::move(loc), ctx_);
    if (!v->is_object()) {
        Error(key, "expected an object, got " + Describe(*v));
        return PropertyReader(EmptyObject(), std::move(loc), ctx_);
    }
    return PropertyReader(*v, std::move(loc), ctx_);
}

SceneObject* PropertyReader::ResolveObject(const nlohmann::json& v, const std::string& where) const {
    // A null is accepted without an error. List elements can arrive here as null, while Json has
    // already filtered out a null directly under a key.
    if (v.is_null()) return nullptr;
    // Only objects are searched; for other values the end iterator stands in, and the test below
    // reports them before ref is read.
    auto ref = v.is_object() ? v.find("ref") : v.end();
    if (!v.is_object() || ref == v.end() || !ref->is_string()) {
        Error(where, "expected a reference {\"ref\": \"path\"}, got " + Describe(v));
        return nullptr;
    }
    if (!ctx_.root) {
        Error(where, "no template root to resolve references against");
        return nullptr;
    }
    std::string path = ref->get<std::string>();
    for (char& c : path)
        if (c == '\\') c = '/';
    // This is a view into path, which must stay unchanged while it is in use. A path ".\arm\hand\"
    // has become "./arm/hand/" and is trimmed to "arm/hand"; an empty path, "." and "./" all mean
    // the root.
    std::string_view rest = path;
    while (rest.starts_with("./")) rest.remove_prefix(2);
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest.empty() || rest == ".") return ctx_.root;
    SceneObject* found = ctx_.root->Find(rest);
    // An object that is found but already destroyed counts as missing.
    if (!found || found->IsDestroyed()) {
        Error(where, "reference '" + path + "' not found");
        return nullptr;
    }
    return found;
}

std::string PropertyReader::TypeName(const std::type_info& t) const {
    if (ctx_.registry)
        if (const std::string* name = ctx_.registry->NameOfType(std::type_index(t))) return *name;
    // The qualifier is essential: plain TypeName would find this method and call itself without
    // end.
    return engine::TypeName(t);
}

engine::Component* PropertyReader::ResolveComponent(const nlohmann::json& v, const std::string& where,
                                                    Matcher matches, const std::type_info& wanted) const {
    SceneObject* obj = ResolveObject(v, where);
    if (!obj) return nullptr;
    // Indexing a const JSON object with an absent key is undefined, but ResolveObject returns an
    // object only after finding a string under "ref".
    std::string path = v["ref"].get<std::string>();
    auto named = v.find("component");
    if (named != v.end() && !named->is_null()) {
        if (!named->is_string()) {
            Error(where, "\"component\" must be a type name, got " + Describe(*named));
            return nullptr;
        }
        std::string name = named->get<std::string>();
        // Checking the name first tells an unknown type from an object that merely lacks the
        // component. It also ensures that the registry used in the loop is not null.
        if (!ctx_.registry || !ctx_.registry->Has(name)) {
            Error(where, "unknown component type '" + name + "'");
            return nullptr;
        }
        for (auto& c : obj->Components()) {
            if (c->IsDestroyed() || !ctx_.registry->IsInstance(name, *c)) continue;
            // The first live instance of the named type decides: if it does not match the wanted
            // type, the search ends with an error and later components are not tried.
            if (!matches(*c)) {
                Error(where, "component '" + name + "' of '" + path + "' is not a " + TypeName(wanted));
                return nullptr;
            }
            return c.get();
        }
        Error(where, "'" + path + "' has no component '" + name + "'");
        return nullptr;
    }
    // Without a name, the first live component that matches is taken, so the order of the object's
    // components matters when several would do.
    for (auto& c : obj->Components())
        if (!c->IsDestroyed() && matches(*c)) return c.get();
    Error(where, "'" + path + "' has no component of type " + TypeName(wanted));
    return nullptr;
}

std::vector<SceneObject*> PropertyReader::ObjectList(std::string_view key) const {
    std::vector<SceneObject*> out;
    const nlohmann::json* v = Json(key);
    if (!v) return out;
    if (!v->is_array()) {
        Error(key, "expected a list of references, got " + Describe(*v));
        return out;
    }
    // A failed element still adds a null, so positions agree with the JSON: when the second of
    // three references fails, the result is first, null, third, and the message names index [1].
    for (std::size_t i = 0; i < v->size(); ++i)
        out.push_back(ResolveObject((*v)[i], std::string(key) + "[" + std::to_string(i) + "]"));
    return out;
}

SceneObject* PropertyReader::Object(std::string_view key) const {
    const nlohmann::json* v = Json(key);
    return v ? ResolveObject(*v, std::string(key)) : nullptr;
}

std::vector<engine::Component*> PropertyReader::ResolveComponentList(std::string_view key, Matcher matches,
                                                                     const std::type_info& wanted) const {
    std::vector<engine::Component*> out;
    const nlohmann::json* v = Json(key);
    if (!v) return out;
    if (!v->is_array()) {
        Error(key, "expected a list of references, got " + Describe(*v));
        return out;
    }
    // Failed elements become null entries here too, keeping the positions of the JSON list.
    for (std::size_t i = 0; i < v->size(); ++i)
        out.push_back(
            ResolveComponent((*v)[i], std::string(key) + "[" + std::to_string(i) + "]", matches, wanted));
    return out;
}

SpritePtr PropertyReader::SpriteAt(const nlohmann::json& v, const std::string& where) const {
    if (v.is_null()) return nullptr;
    // Must come before the load, because it establishes that v is a string and that the resources
    // pointer is not null.
    if (!ResourcePath(where, v, "a sprite")) return nullptr;
    SpritePtr s = ctx_.resources->LoadSprite(v.get<std::string>(), false);
    // A well-formed path that loads nothing is only a warning. It goes to the log even when the
    // caller collects errors, and At adds the location that Error would have added.
    if (!s) Log::Warning(At(where) + ": sprite '" + v.get<std::string>() + "' not found");
    return s;
}

SpritePtr PropertyReader::Sprite(std::string_view key, SpritePtr def) const {
    const nlohmann::json* v = Json(key);
    // The default covers only an absent or null key; a bad path or a sprite that is not found
    // gives null.
    return v ? SpriteAt(*v, std::string(key)) : def;
}

std::vector<SpritePtr> PropertyReader::SpriteList(std::string_view key) const {
    std::vector<SpritePtr> out;
    const nlohmann::json* v = Json(key);
    if (!v) return out;
    if (!v->is_array()) {
        Error(key, "expected a list of sprite paths, got " + Describe(*v));
        return out;
    }
    for (std::size_t i = 0; i < v->size(); ++i)
        out.push_back(SpriteAt((*v)[i], std::string(key) + "[" + std::to_string(i) + "]"));
    return out;
}

// Checks a resource path value; false (with an error) when it is not a usable path.
bool PropertyReader::ResourcePath(std::string_view key, const nlohmann::json& v, const char* what) const {
    if (!v.is_string()) {
        Error(key, std::string("expected ") + what + " path, got " + Describe(v));
        return false;
    }
    std::string why;
    // NormalizePath serves only as a test here; the callers pass the original text on to the
    // loaders.
    if (!Resources::NormalizePath(v.get<std::string>(), &why)) {
        Error(key, "refused path '" + v.get<std::string>() + "': " + why);
        return false;
    }
    if (!ctx_.resources) {
        Error(key, std::string("no resources to load ") + what + " from");
        return false;
    }
    return true;
}

AudioClipPtr PropertyReader::Clip(std::string_view key, AudioClipPtr def) const {
    const nlohmann::json* v = Json(key);
    if (!v) return def;
    // Unlike in the number and string getters, a bad value gives null here and not the default.
    if (!ResourcePath(key, *v, "an audio clip")) return nullptr;
    AudioClipPtr c = ctx_.resources->LoadAudio(v->get<std::string>(), false);
    if (!c) Log::Warning(At(key) + ": audio clip '" + v->get<std::string>() + "' not found");
    return c;
}

SkeletonDataPtr PropertyReader::Skeleton(std::string_view key, SkeletonDataPtr def) const {
    const nlohmann::json* v = Json(key);
    if (!v) return def;
    // As in Clip, the default is for an absent key only, and a refused path gives null.
    if (!ResourcePath(key, *v, "a skeleton")) return nullptr;
    SkeletonDataPtr s = ctx_.resources->LoadSkeleton(v->get<std::string>(), false);
    if (!s) Log::Warning(At(key) + ": skeleton '" + v->get<std::string>() + "' not found");
    return s;
}

AnimationCurve PropertyReader::Curve(std::string_view key, AnimationCurve def) const {
    const nlohmann::json* v = Json(key);
    if (!v) return def;
    std::string why;
    // The default is replaced only by a curve that parsed; otherwise the reason goes into the
    // error below.
    if (auto curve = AnimationCurve::FromJson(*v, &why)) return *curve;
    Error(key, "bad curve: " + why);
    return def;
}

} // namespace engine
