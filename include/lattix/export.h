// Symbol export control for the Lattix shared library.
#ifndef LATTIX_EXPORT_H
#define LATTIX_EXPORT_H

#if defined(LATTIX_BUILDING_LIBRARY)
#define LATTIX_API __attribute__((visibility("default")))
#else
#define LATTIX_API
#endif

#endif  // LATTIX_EXPORT_H
