/*
 * Facts of the VM build. The VM binds the natives by their position in the method list (1-6).
 */
package com.orvel.tarvosa.lang;

public final class VMInterface {

    private VMInterface() {
    }

    public static native boolean isDebug();

    public static native boolean isProfile();

    public static native boolean isMulticore();

    public static native boolean hasJVMTI();

    public static native String getTarget();

    public static native int getMajorVersion();
}
