/*
 * Environment variables as the VM reads them. The VM binds nativeGetEnv by its position in the
 * method list (2).
 */
package com.orvel.tarvosa.lang;

public final class Environment {

    private Environment() {
    }

    /* The variable's value; null when it is not set. */
    public static String getenv(String name) {
        if (name == null) {
            throw new NullPointerException("name is null");
        }
        return nativeGetEnv(name);
    }

    private static native String nativeGetEnv(String name);
}
