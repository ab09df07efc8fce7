/*
 * Keeps a single program-wide slot with the running round and its owner's life token, which is
 * tested before the raw pointer is handed out.
 */
#include "bomber/round_context.h"

namespace kb::bomber {

namespace {

struct Registration {
    RoundContext* context = nullptr;
    LifeToken owner;
};

Registration& registration() {
    static Registration r;
    return r;
}

}  // namespace

RoundContext* RoundContext::current() {
    const Registration& r = registration();
    return r.owner.expired() ? nullptr : r.context;
}

void RoundContext::make_current(RoundContext* context, LifeToken owner) {
    Registration& r = registration();
    // The first live round keeps the slot; once its owner has expired, the next caller takes it.
    if (current() != nullptr)
        return;
    r.context = context;
    r.owner = std::move(owner);
}

TileBankRef round_field() {
    RoundContext* context = RoundContext::current();
    return context ? context->field() : nullptr;
}

}  // namespace kb::bomber
