#pragma once
// The PC speaker, as far as the programs use it: the beeps of a BEL written
// to the console and of a key the full keyboard buffer refuses.
namespace zepa {

class Speaker {
 public:
  void Beep() { ++beeps_; }
  int Beeps() const { return beeps_; }
  void Reset() { *this = {}; }

 private:
  int beeps_ = 0;
};

}  // namespace zepa
