/*
 * Configures the process-wide audio session in one pass: initialised with a callback that does
 * nothing, activated, then given its category ahead of the three overrides.
 */
#include "core/InitAudioSession.h"

#include "platform/audio/AudioSession.h"

void InitAudioSession() {
  using orvella::AudioSession;
  AudioSession::initialize([](bool) {});
  AudioSession::setActive(true);
  AudioSession::setCategory(AudioSession::Category::PlayAndRecord);
  AudioSession::setOverrideCategoryDefaultToSpeaker(true);
  AudioSession::setOverrideCategoryMixWithOthers(true);
  AudioSession::setOverrideCategoryDuckOthers(true);
}
