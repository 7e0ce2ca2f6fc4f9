/* A module for the DLL-command binder tests. It is built several times, into
 * different fixture directories and under different file names; each copy
 * answers its own FIXTURE_ID, so a test can tell which copy was bound. */

#define FIXTURE_EXPORT __attribute__((visibility("default")))

FIXTURE_EXPORT int FixtureId(void) { return FIXTURE_ID; }

/* Ordinal 5, under the ordinal naming scheme of runtime/DynamicLibrary.h. */
FIXTURE_EXPORT int Ordinal_5(void) __attribute__((alias("FixtureId")));

#ifdef FIXTURE_SYSTEM_LIBRARY
/* Stand-ins for two of the system libraries: both export SharedExport, and only
 * the later one in the search order exports LaterOnly. */
FIXTURE_EXPORT int SharedExport(void) { return FIXTURE_ID; }
#if FIXTURE_SYSTEM_LIBRARY == 2
FIXTURE_EXPORT int LaterOnly(void) { return FIXTURE_ID; }
#endif
#endif
