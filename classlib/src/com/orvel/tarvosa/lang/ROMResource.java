/*
 * The image's built-in resources as read-only direct buffers over the image itself.
 */
package com.orvel.tarvosa.lang;

import java.nio.ByteBuffer;

public final class ROMResource {

    private ROMResource() {
    }

    /* The resource's bytes, or null when the image has no resource of that name. */
    public static native ByteBuffer getROMResource(String name);
}
