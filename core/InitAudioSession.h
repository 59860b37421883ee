#pragma once

// Sets the process's audio session up for playing camera sound and capturing talk-back at once,
// through the speaker, mixing with and ducking other sound.
void InitAudioSession();
