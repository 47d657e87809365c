#ifndef ZUK_USI_PLAYING_DATA_H
#define ZUK_USI_PLAYING_DATA_H

// The data the engine's search plays on, loaded and checked once for "isready" and for the
// benchmark modes alike, so that both refuse the same homes with the same reasons.
namespace front_end {

// Loads the learned evaluation with its progress weights from the library's home, then builds
// the move-rating model. Each loads once per process; a later call checks again what was loaded.
// Throws EngineUnusable with the reason when the search cannot play on them: damaged learned data
// ("learned data not usable: " and the file's fault, a pawn worth nothing among them), none at all
// ("no learned data in <home>/data: the engine cannot play", with the system's reason when the
// folder cannot be read), or a move-rating model that cannot be loaded ("load failed <dir>: ...").
// The loaders' own lines on standard error come first; the rating loader's last one is ended
// here.
void loadPlayingData();

}  // namespace front_end

#endif
