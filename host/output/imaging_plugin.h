/* The C interface between the job writer and an imaging plug-in (a shared object that converts
 * or imposes the job: text to PostScript, PDF to PostScript, N-up, booklet).
 *
 * A plug-in exports the four functions declared below with C linkage. The job writer loads it
 * with dlopen, checks imaging_plugin_abi_version() against IMAGING_PLUGIN_ABI_VERSION, calls
 * imaging_plugin_prepare() once per job with the two parameter maps, then imaging_plugin_run()
 * for its stage, and imaging_plugin_release() before the job (or the plug-in) goes away.
 *
 * Files: the host hands the plug-in the path of a complete input file and the path of an output
 * file that does not exist yet, in a private folder. The plug-in creates and writes the output;
 * the host takes it as the new job body only when run returns IMAGING_PLUGIN_OK. The plug-in
 * must not keep either path after run returns.
 *
 * Messages: prepare and run may write one line of text (NUL-terminated, truncated to
 * message_size) into `message` to explain a failure; the host logs it with the plug-in's path.
 *
 * Threads: all calls come from one thread, one at a time.
 */
#ifndef HOST_OUTPUT_IMAGING_PLUGIN_H
#define HOST_OUTPUT_IMAGING_PLUGIN_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define IMAGING_PLUGIN_ABI_VERSION 1

/* Status values returned by prepare and run. */
#define IMAGING_PLUGIN_OK 0
#define IMAGING_PLUGIN_FAILED 1

/* Stages passed to run. A plug-in listed as pre-ticketing converts the spooled input before the
 * job ticket is made (its input may be text, PDF or PostScript); a post-ticketing one transforms
 * the finished PostScript body (ticket sections and page-size set-up included). */
#define IMAGING_PLUGIN_STAGE_PRE_TICKETING 1
#define IMAGING_PLUGIN_STAGE_POST_TICKETING 2

/* One parameter: name and value, both UTF-8 text. Numbers arrive as the driver formatted them
 * (for example " 8.50" or "2"). */
typedef struct ImagingParameter {
  const char* name;
  const char* value;
} ImagingParameter;

/* A parameter map, sorted by name; valid only during the prepare call. */
typedef struct ImagingParameterList {
  const ImagingParameter* items;
  size_t count;
} ImagingParameterList;

/* Returns IMAGING_PLUGIN_ABI_VERSION as the plug-in was compiled. */
typedef int (*ImagingPluginAbiVersionFunction)(void);

/* Reads the layout map (page size, orientation, N-up and booklet choices, text fonts and
 * margins) and the placement map (margins and fitting in points), and stores what the plug-in
 * needs in a state of its own, returned through `state` (null is allowed). */
typedef int (*ImagingPluginPrepareFunction)(const ImagingParameterList* layout,
                                            const ImagingParameterList* placement, void** state,
                                            char* message, size_t message_size);

/* Transforms `input_path` into `output_path` for `stage`. */
typedef int (*ImagingPluginRunFunction)(void* state, int stage, const char* input_path,
                                        const char* output_path, char* message,
                                        size_t message_size);

/* Frees the state that prepare returned; called once for every successful prepare. */
typedef void (*ImagingPluginReleaseFunction)(void* state);

/* Plug-ins built with hidden visibility still export the four functions through these
 * declarations. */
#define IMAGING_PLUGIN_EXPORT __attribute__((visibility("default")))

/* The exported names. */
#define IMAGING_PLUGIN_ABI_VERSION_SYMBOL "imaging_plugin_abi_version"
#define IMAGING_PLUGIN_PREPARE_SYMBOL "imaging_plugin_prepare"
#define IMAGING_PLUGIN_RUN_SYMBOL "imaging_plugin_run"
#define IMAGING_PLUGIN_RELEASE_SYMBOL "imaging_plugin_release"

IMAGING_PLUGIN_EXPORT int imaging_plugin_abi_version(void);
IMAGING_PLUGIN_EXPORT int imaging_plugin_prepare(const ImagingParameterList* layout,
                                                 const ImagingParameterList* placement,
                                                 void** state, char* message, size_t message_size);
IMAGING_PLUGIN_EXPORT int imaging_plugin_run(void* state, int stage, const char* input_path,
                                             const char* output_path, char* message,
                                             size_t message_size);
IMAGING_PLUGIN_EXPORT void imaging_plugin_release(void* state);

#ifdef __cplusplus
}
#endif

#endif /* HOST_OUTPUT_IMAGING_PLUGIN_H */
