// An empty C++ library with the export library's dependencies: the baseline
// of load_bench. It holds one routine so that the loader has a symbol to bind.
extern "C" int EmptyLibraryRoutine() { return 0; }
