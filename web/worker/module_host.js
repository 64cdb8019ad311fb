'use strict';
// A module's host: the module (the page's, or the text panel's), the files handed to it,
// and the handlers of the page's requests (`handlers`, by name; `keepSpares` takes back
// the buffers of earlier answers). Each worker has one; the page's thread has one too,
// for the text panel's short messages (PageHost). A module's script is handed over
// packed (its first request, 'start'); the worker of the browser's pictures has none.
function moduleHost() {
  const link = new ModuleLink();
  const previews = new PreviewRenderer(link);
  const moduleOptions = { print: (text) => console.log(text), printErr: (text) => console.warn(text) };

  const handlers = {
    // A module, from its packed script; the page's modules say their limits.
    async start(packedModule, factory) {
      link.module = await unpackModule(packedModule, factory, moduleOptions);
      return { limits: typeof link.module.pageLimits === 'function' ? link.module.pageLimits() : null };
    },
    // Asked for right after the start: a file chosen meanwhile waits for it at worst.
    warmUp() {
      const start = performance.now();
      warmUpModule(link, previews, link.module.pageLimits());
      return performance.now() - start;
    },
    pageLimits: () => link.module.pageLimits(),
    memoryBytes: () => link.module.memoryBytes(),
    outputName: (name, extension) => link.module.outputName(name, extension),
    preview: (slot, scale) => previews.render(slot, scale),
    browserPicture,
    ...convertHandlers(link),
    ...fitHandlers(link, moduleOptions),
    ...textHandlers(link, previews),
  };

  return { handlers, keepSpares: (buffers) => previews.keepSpares(buffers) };
}
