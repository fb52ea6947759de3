/*
 * The pipe streams of a child process, over the handles the VM's process natives give. The VM
 * binds the natives by their position in the method list (1-5).
 */
package com.orvel.tarvosa.lang;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

public final class ProcessStream {

    private ProcessStream() {
    }

    static native int read0(int handle) throws IOException;

    static native int read1(int handle, byte[] b, int off, int len) throws IOException;

    static native void write0(int handle, int b) throws IOException;

    static native void write1(int handle, byte[] b, int off, int len) throws IOException;

    static native void close0(int handle) throws IOException;

    private static void checkRange(byte[] b, int off, int len) {
        if (off < 0 || len < 0 || len > b.length - off) {
            throw new IndexOutOfBoundsException();
        }
    }

    /* The reading end of a pipe. */
    public static final class Input extends InputStream {
        private final int handle;

        public Input(int handle) {
            this.handle = handle;
        }

        @Override
        public int read() throws IOException {
            return read0(handle);
        }

        @Override
        public int read(byte[] b, int off, int len) throws IOException {
            checkRange(b, off, len);
            return len == 0 ? 0 : read1(handle, b, off, len);
        }

        @Override
        public void close() throws IOException {
            close0(handle);
        }
    }

    /* The writing end of a pipe. */
    public static final class Output extends OutputStream {
        private final int handle;

        public Output(int handle) {
            this.handle = handle;
        }

        @Override
        public void write(int b) throws IOException {
            write0(handle, b);
        }

        @Override
        public void write(byte[] b, int off, int len) throws IOException {
            checkRange(b, off, len);
            write1(handle, b, off, len);
        }

        @Override
        public void close() throws IOException {
            close0(handle);
        }
    }
}
