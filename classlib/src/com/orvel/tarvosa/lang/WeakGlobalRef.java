/*
 * The referent of a JNI weak global reference: the collector clears it like any weak reference.
 */
package com.orvel.tarvosa.lang;

import java.lang.ref.WeakReference;

public final class WeakGlobalRef extends WeakReference<Object> {

    private WeakGlobalRef(Object referent) {
        super(referent);
    }

    /* Called by the VM for NewWeakGlobalRef. */
    static WeakGlobalRef create(Object referent) {
        return new WeakGlobalRef(referent);
    }
}
