/*
 * Builds a timeline of child tweens and callbacks, then plays it as a single tween. Additions are
 * checked by CanEdit or CanAdd, and Place keeps items_ sorted by start time while growing
 * duration_ to cover them. Once running, the base class calls Render with a loop and an eased
 * position; Render splits the move at loop borders and Pass drives the children through GotoTime.
 * lastLoop_, lastPos_ and inclusive_ remember where the play head rests between steps.
 */
#include "engine/anim/Sequence.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

Sequence::Sequence() : Tween(0) { Tween::SetEase(Ease::Linear); }

bool Sequence::CanEdit() const {
    if (IsDestroyed()) return false;
    if (started_) {
        Log::Warning("sequence: cannot add to a sequence that already started");
        return false;
    }
    return true;
}

bool Sequence::CanAdd(Tween* t) const {
    if (!CanEdit()) return false;
    if (!t || t->IsDestroyed()) {
        Log::Warning("sequence: the tween to add is null or already stopped");
        return false;
    }
    if (t->parent_) {
        Log::Warning("sequence: the tween already belongs to a sequence");
        return false;
    }
    if (t->started_) {
        Log::Warning("sequence: the tween already started playing");
        return false;
    }
    // The parent check above lets a root through, yet that root may be an ancestor of this
    // sequence; adding it here would close a cycle.
    for (const Tween* s = this; s; s = s->parent_)
        if (s == t) {
            Log::Warning("sequence: cannot add a sequence to itself");
            return false;
        }
    return true;
}

void Sequence::Place(double at, Tween* child, Callback fn) {
    Item item;
    item.at = std::max(at, 0.0);
    item.child = child;
    item.fn = std::move(fn);
    item.order = nextOrder_++;
    if (child) {
        // Must precede FullDuration, which is infinite for a negative loop count and would make
        // the timeline endless.
        if (child->loops_ < 0) {
            Log::Warning("sequence: an endless tween inside a sequence plays once");
            child->loops_ = 1;
        }
        // From here on TweenManager::Step skips the child and this sequence moves it.
        child->parent_ = this;
        child->elapsed_ = 0;
        item.length = child->FullDuration();
    }
    duration_ = std::max(duration_, item.at + item.length);
    // Sorted by time; equal times keep the order in which they were placed.
    auto it = std::upper_bound(items_.begin(), items_.end(), item.at,
                               [](double at, const Item& i) { return at < i.at; });
    items_.insert(it, std::move(item));
}

void Sequence::Shift(double by) {
    if (by <= 0) return;
    for (Item& i : items_) i.at += by;
    lastStart_ += by;
    duration_ += by;
}

Sequence* Sequence::Append(Tween* t) {
    if (!CanAdd(t)) return this;
    // Taken before Place extends duration_: appending a 1 s tween to a 2 s timeline starts it at 2
    // and ends at 3.
    lastStart_ = duration_;
    Place(duration_, t, nullptr);
    return this;
}

Sequence* Sequence::Join(Tween* t) {
    if (!CanAdd(t)) return this;
    Place(lastStart_, t, nullptr);
    return this;
}

Sequence* Sequence::Insert(float at, Tween* t) {
    if (!CanAdd(t)) return this;
    lastStart_ = std::max(0.0, static_cast<double>(at));
    Place(lastStart_, t, nullptr);
    return this;
}

Sequence* Sequence::Prepend(Tween* t) {
    if (!CanAdd(t)) return this;
    // An endless child is cut to one loop only in Place, so its single-loop length is computed
    // here to avoid an infinite shift.
    Shift(t->loops_ < 0 ? t->delay_ + t->duration_ : t->FullDuration());
    lastStart_ = 0;
    Place(0, t, nullptr);
    return this;
}

Sequence* Sequence::AppendInterval(float seconds) {
    // lastStart_ stays, so a Join after an interval still lines up with the tween placed last.
    if (CanEdit() && seconds > 0) duration_ += seconds;
    return this;
}

Sequence* Sequence::PrependInterval(float seconds) {
    if (CanEdit()) Shift(seconds);
    return this;
}

Sequence* Sequence::AppendCallback(Callback fn) {
    if (CanEdit()) Place(duration_, nullptr, std::move(fn));
    return this;
}

Sequence* Sequence::InsertCallback(float at, Callback fn) {
    if (CanEdit()) Place(at, nullptr, std::move(fn));
    return this;
}

Sequence* Sequence::PrependCallback(Callback fn) { return InsertCallback(0, std::move(fn)); }

std::size_t Sequence::ChildCount() const {
    return static_cast<std::size_t>(
        std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.child != nullptr; }));
}

bool Sequence::ApplyFrom(bool) { return false; }

void Sequence::OnStopped() {
    // Children stop silently, without their OnKill.
    for (Item& i : items_)
        if (i.child) i.child->Stop(false);
}

double Sequence::LoopStart(std::int64_t loop) const {
    return GetLoopType() == LoopType::Yoyo && loop % 2 == 1 ? duration_ : 0;
}

double Sequence::LoopEnd(std::int64_t loop) const {
    return GetLoopType() == LoopType::Yoyo && loop % 2 == 1 ? 0 : duration_;
}

void Sequence::Render(std::int64_t loop, float eased) {
    double pos = static_cast<double>(eased) * duration_;
    if (Rewinding()) {
        // An enclosing sequence jumps back to the start: show the start values, fire nothing.
        if (lastLoop_ >= 0) Pass(lastPos_, 0, false);
        lastLoop_ = -1;
        return;
    }
    // Nothing played yet, or the loop number went back: begin again at loop 0, time 0, with
    // callbacks at exactly 0 due again.
    if (lastLoop_ < 0 || loop < lastLoop_) {
        if (lastLoop_ >= 0) Pass(lastPos_, 0, false);
        if (IsDestroyed()) return;
        lastLoop_ = 0;
        lastPos_ = 0;
        inclusive_ = true;
    }
    while (lastLoop_ < loop) {
        double end = LoopEnd(lastLoop_);
        Pass(lastPos_, end, true);
        if (IsDestroyed()) return;
        // Loops skipped as a whole in one step are not played out.
        std::int64_t next = loop - lastLoop_ > 1 ? loop : lastLoop_ + 1;
        if (GetLoopType() == LoopType::Yoyo) {
            // An adjacent yoyo loop starts where the last one ended, so no jump is needed, and
            // clearing inclusive_ keeps a callback at the turning point from firing twice.
            double start = LoopStart(next);
            if (start != end) Pass(end, start, false);
            lastPos_ = start;
            inclusive_ = false;
        } else {
            Pass(duration_, 0, false);
            lastPos_ = 0;
            inclusive_ = true;
        }
        if (IsDestroyed()) return;
        lastLoop_ = next;
    }
    Pass(lastPos_, pos, true);
    lastPos_ = pos;
}

void Sequence::Pass(double from, double to, bool fireCallbacks) {
    if (to >= from) {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            Item& it = items_[i];
            if (it.at > to) break;
            if (Tween* c = it.child) {
                if (!c->CheckAlive()) continue;
                // Already left at its end values; driving it again could overwrite a later child
                // that tweens the same property.
                if (c->completed_ && it.at + it.length <= from) continue;
                c->GotoTime(to - it.at);
            } else if (fireCallbacks && (inclusive_ ? it.at >= from : it.at > from)) {
                Invoke(it.fn, "sequence callback");
            }
            if (IsDestroyed()) return;
        }
        // Callbacks at the resting position have fired now: after a pass to 2, the next one from 2
        // to 3 skips a callback at 2.
        if (fireCallbacks) inclusive_ = false;
    } else {
        for (std::size_t i = items_.size(); i-- > 0;) {
            Item& it = items_[i];
            if (it.at + it.length < to) continue;
            if (Tween* c = it.child) {
                if (!c->CheckAlive()) continue;
                // Not reached before the move back and still at its start, so there is nothing to
                // undo.
                if (it.at >= from && c->atStart_) continue;
                c->GotoTime(to - it.at);
            } else if (fireCallbacks && it.at < from) {
                Invoke(it.fn, "sequence callback");
            }
            if (IsDestroyed()) return;
        }
    }
}

} // namespace engine
