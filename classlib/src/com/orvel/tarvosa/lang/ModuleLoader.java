/*
 * Native modules: libraries that bring a table of VM-internal natives for classes of the image.
 * A loaded module binds the natives of a class when the class is registered with it. The VM
 * looks up load by name and binds the natives by their position in the method list (7-9):
 * members keep their order.
 */
package com.orvel.tarvosa.lang;

public final class ModuleLoader {

    private final String name;
    // The library handle; 0 once the module is unloaded.
    private long handle;

    private ModuleLoader(String name, long handle) {
        this.name = name;
        this.handle = handle;
    }

    /* Loads the named native library as a module. */
    public static ModuleLoader loadModule(String name) {
        if (name == null) {
            throw new NullPointerException("module name is null");
        }
        return new ModuleLoader(name, load(name));
    }

    public String getName() {
        return name;
    }

    public synchronized boolean isLoaded() {
        return handle != 0;
    }

    /* Binds the natives of cls from the module's table. */
    public synchronized void registerClass(Class<?> cls) {
        if (cls == null) {
            throw new NullPointerException("class is null");
        }
        registerLoadedClass(loadedHandle(), cls);
    }

    public synchronized void unloadModule() {
        unload(loadedHandle());
        handle = 0;
    }

    private long loadedHandle() {
        if (handle == 0) {
            throw new IllegalStateException("module " + name + " is unloaded");
        }
        return handle;
    }

    /* Member 7. */
    private static native void registerLoadedClass(long module, Class<?> cls);

    private static native long load(String name);

    private static native void unload(long module);
}
