/*
 * The real-time signal handling's switch of the VM's warnings: disableWarnings stops the one
 * warning about real-time priorities the operating system does not grant.
 */
package sun.misc;

public final class RTSJSignalHandler {

    private RTSJSignalHandler() {
    }

    public static void disableWarnings() {
        disableWarnings0();
    }

    private static native void disableWarnings0();
}
