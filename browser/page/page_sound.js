// The PC's speaker on the page: the program's tones as a steady square wave
// and its bell as a short struck tone, through Web Audio, which the page may
// start only after the visitor's first key or click.
'use strict';

window.qbPageSound = function makePageSound() {
  let audio = null;
  let tone = null;          // the oscillator sounding now
  const sounds = [];        // every tone and bell asked for, for the tests
  let toneStartedAt = 0;
  // A page may start sound only after the user did something; until then
  // tones are counted but silent.
  let audioUnlocked = false;   // the context ran once: it may be woken at will
  function startAudio() {
    if (audio === null && typeof AudioContext === 'function') {
      try {
        audio = new AudioContext();
      } catch (error) {
        audio = false;
      }
    }
    if (!audio || audioUnlocked) return;
    const unlock = () => {
      audioUnlocked = true;
      sleepSoon();
    };
    if (audio.state === 'running') unlock();
    else audio.resume().then(unlock, () => {});
  }

  function audible() {
    return audio && audioUnlocked && audio.state !== 'closed';
  }

  // A running context renders silence all the time: it sleeps while
  // nothing sounds, and wakes for the next tone or bell.
  const AUDIO_SLEEP_MS = 2000;
  let audioSleep = null;
  function wakeAudio() {
    clearTimeout(audioSleep);
    audioSleep = null;
    if (audio.state === 'suspended') audio.resume();
  }
  function sleepSoon(after = AUDIO_SLEEP_MS) {
    clearTimeout(audioSleep);
    audioSleep = setTimeout(() => {
      audioSleep = null;
      if (tone === null && audio.state === 'running') audio.suspend();
    }, after);
  }

  function startTone(hz) {
    stopTone();
    toneStartedAt = performance.now();
    sounds.push({ kind: 'tone', hz, ms: null });
    if (!audible() || hz <= 0) return;
    wakeAudio();
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = hz;
    gain.gain.value = 0.12;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
    tone = oscillator;
  }

  function stopTone() {
    const last = sounds[sounds.length - 1];
    if (last && last.kind === 'tone' && last.ms === null) {
      last.ms = Math.round(performance.now() - toneStartedAt);
    }
    if (tone) {
      tone.stop();
      tone = null;
      sleepSoon();
    }
  }

  // The bell: a short struck tone that dies away, unlike the speaker's
  // steady square wave.
  function bell() {
    sounds.push({ kind: 'bell' });
    if (!audible()) return;
    wakeAudio();
    sleepSoon(AUDIO_SLEEP_MS + 350);
    const now = audio.currentTime;
    for (const [hz, level] of [[880, 0.25], [2430, 0.08]]) {
      const oscillator = audio.createOscillator();
      const gain = audio.createGain();
      oscillator.type = 'sine';
      oscillator.frequency.value = hz;
      gain.gain.setValueAtTime(level, now);
      gain.gain.exponentialRampToValueAtTime(0.001, now + 0.35);
      oscillator.connect(gain).connect(audio.destination);
      oscillator.start(now);
      oscillator.stop(now + 0.35);
    }
  }

  // Audio starts from the first key, after the key has been shown: making
  // the audio context takes longer than a frame.
  document.addEventListener('keydown', () => {
    if (!audible()) setTimeout(startAudio, 0);
  });
  document.addEventListener('pointerdown', () => setTimeout(startAudio, 0));

  return { startTone, stopTone, bell, sounds: () => sounds.slice() };
};
