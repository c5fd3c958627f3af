#pragma once
// The busy flag: true exactly while a run is under way. Only the run
// driver writes it; the commands that would disturb a run test it first.

inline bool Busy = false;
