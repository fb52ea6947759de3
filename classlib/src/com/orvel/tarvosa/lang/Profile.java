/*
 * Profiling hooks. This build keeps no profile, so the VM's natives do nothing. The VM binds
 * them by their position in the method list (1-7).
 */
package com.orvel.tarvosa.lang;

public final class Profile {

    private Profile() {
    }

    public static native void dumpProfileData(String file);

    public static native void dumpProfileDataViaNet(int port);

    public static native void resetProfileData();

    public static native void profileMemory(boolean on);

    public static native void profileSpeed(boolean on);

    public static native void dumpProfileAtTerminationOfVM(boolean on);

    public static native void forceDumpAtTerminationOfVM(boolean on);
}
