/*
 * Reads one of the image's built-in resources. The VM binds the natives by their position in the
 * method list (0-3): members keep their order.
 */
package com.orvel.java.net.protocol.rom;

import java.io.FileNotFoundException;
import java.io.IOException;
import java.io.InputStream;

public class ROMInputStream extends InputStream {

    private static native int nativeInit(String name);

    private static native int nativeReadOneByte(int resource, int position);

    private static native int nativeRead(int resource, byte[] buffer, int position, int offset,
            int length);

    private static native int nativeAvailable(int resource, int position);

    /* Whether the image holds a resource of that name. */
    public static boolean exists(String name) {
        return nativeInit(name) >= 0;
    }

    // The resource's index in the image's table, -1 once closed.
    private int resource;
    private int position;
    private int mark;

    public ROMInputStream(String name) throws FileNotFoundException {
        resource = nativeInit(name);
        if (resource < 0) {
            throw new FileNotFoundException(name);
        }
    }

    @Override
    public synchronized int read() throws IOException {
        ensureOpen();
        int b = nativeReadOneByte(resource, position);
        if (b >= 0) {
            position++;
        }
        return b;
    }

    @Override
    public synchronized int read(byte[] b, int off, int len) throws IOException {
        ensureOpen();
        if (off < 0 || len < 0 || len > b.length - off) {
            throw new IndexOutOfBoundsException();
        }
        if (len == 0) {
            return 0;
        }
        int n = nativeRead(resource, b, position, off, len);
        if (n > 0) {
            position += n;
        }
        return n;
    }

    @Override
    public synchronized long skip(long n) throws IOException {
        ensureOpen();
        long skipped = Math.max(0, Math.min(n, available()));
        position += (int) skipped;
        return skipped;
    }

    @Override
    public synchronized int available() throws IOException {
        ensureOpen();
        return Math.max(0, nativeAvailable(resource, position));
    }

    @Override
    public synchronized void close() {
        resource = -1;
    }

    @Override
    public boolean markSupported() {
        return true;
    }

    @Override
    public synchronized void mark(int readlimit) {
        mark = position;
    }

    @Override
    public synchronized void reset() throws IOException {
        ensureOpen();
        position = mark;
    }

    private void ensureOpen() throws IOException {
        if (resource < 0) {
            throw new IOException("stream closed");
        }
    }
}
