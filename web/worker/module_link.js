'use strict';
// A host's module and the bytes that pass between it and this script (see
// src/web/page_io.cpp): the handlers of every panel ask the module through it.
class ModuleLink {
  constructor() {
    this.module = null;
  }

  // The module reads the file from here piece by piece, told its length: the file stays
  // in this script's memory, never the module's. Display data text comes back in
  // module.zeltraText, its length in module.zeltraTextSize.
  withInput(bytes, call) {
    const module = this.module;
    module.zeltraInput = bytes;
    module.zeltraText = null;
    module.zeltraTextSize = 0;
    try {
      return call(bytes.length);
    } finally {
      module.zeltraInput = null;
    }
  }

  // The display data text of the last conversion, taken from the buffer the module filled.
  takeText() {
    const module = this.module;
    const text = module.zeltraText ? module.zeltraText.subarray(0, module.zeltraTextSize) : new Uint8Array(0);
    module.zeltraText = null;
    module.zeltraTextSize = 0;
    return text;
  }

  takeBytes() {
    const bytes = this.module.zeltraBytes ?? new Uint8Array(0);
    this.module.zeltraBytes = null;
    return bytes;
  }
}
