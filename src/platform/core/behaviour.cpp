/*
 * Forwards frame time and sequences to the engine, which must be set before either call.
 */
#include "platform/core/behaviour.h"

#include "platform/core/engine.h"

namespace kb {

float Behaviour::delta_time() const {
    return engine_->time().delta_time;
}

void Behaviour::start_sequence(Sequence sequence) {
    engine_->sequences().start(token(), std::move(sequence));
}

}  // namespace kb
