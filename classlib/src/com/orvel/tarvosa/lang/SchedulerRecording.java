/*
 * Records the scheduler's events into a file for the whole run when the system property
 * tarvosa.scheduler.recordFile names one. tarvosa.scheduler.recordMask selects the kinds (bit k:
 * kind k; decimal or 0x hexadecimal, all kinds by default), tarvosa.scheduler.recordBuffer the
 * bytes of each of the two buffers (K and M allowed, default 1M). A writer thread switches
 * buffers every 50 ms and appends the full one to the file; a shutdown hook stops recording and
 * writes the rest. The file is the records one after another, 8 bytes each.
 */
package com.orvel.tarvosa.lang;

import java.io.FileOutputStream;
import java.io.IOException;

public final class SchedulerRecording implements Runnable {

    public static final String FILE_PROPERTY = "tarvosa.scheduler.recordFile";
    public static final String MASK_PROPERTY = "tarvosa.scheduler.recordMask";
    public static final String BUFFER_PROPERTY = "tarvosa.scheduler.recordBuffer";

    private static final long DEFAULT_BUFFER_BYTES = 1 << 20;
    // Two records at least, plus the three bytes a buffer keeps unused.
    private static final long MIN_BUFFER_BYTES = 19;
    private static final long MASK_BITS = 0xFFFFFFFFL;
    private static final long SWITCH_MILLIS = 50;

    private final FileOutputStream out;
    private final int mask;
    private byte[] current;
    private byte[] spare;
    private boolean stopped;

    private SchedulerRecording(FileOutputStream out, int mask, int bufferBytes) {
        this.out = out;
        this.mask = mask;
        this.current = new byte[bufferBytes];
        this.spare = new byte[bufferBytes];
    }

    /*
     * Called once at start-up; does nothing without the file property. A value it cannot use
     * is reported on standard error and the run goes on without recording.
     */
    public static void startFromProperties() {
        String file = System.getProperty(FILE_PROPERTY);
        if (file == null || file.isEmpty()) {
            return;
        }
        long mask = parse(MASK_PROPERTY, MASK_BITS, Integer.MIN_VALUE, MASK_BITS);
        long bytes = parse(BUFFER_PROPERTY, DEFAULT_BUFFER_BYTES, MIN_BUFFER_BYTES,
                Integer.MAX_VALUE);
        if (mask == INVALID || bytes == INVALID) {
            return;
        }
        FileOutputStream out;
        try {
            out = new FileOutputStream(file);
        } catch (IOException e) {
            warn("cannot write " + file + ": " + e.getMessage());
            return;
        }
        final SchedulerRecording recording = new SchedulerRecording(out, (int) mask, (int) bytes);
        Scheduler.recordTo(recording.current, (int) mask);
        Thread writer = new Thread(recording, "SchedulerRecording");
        writer.setDaemon(true);
        writer.setPriority(Thread.MAX_PRIORITY);
        writer.start();
        Runtime.getRuntime().addShutdownHook(new Thread("SchedulerRecordingStop") {
            public void run() {
                recording.stop();
            }
        });
    }

    private static final long INVALID = Long.MIN_VALUE;

    private static void warn(String text) {
        System.err.println("** WARNING: scheduler events not recorded: " + text);
    }

    /*
     * A decimal or 0x hexadecimal number, a decimal one with K or M, from low to high; INVALID
     * after a warning.
     */
    private static long parse(String property, long otherwise, long low, long high) {
        String text = System.getProperty(property);
        if (text == null || text.isEmpty()) {
            return otherwise;
        }
        int shift = 0;
        char last = Character.toUpperCase(text.charAt(text.length() - 1));
        if (!text.toLowerCase().startsWith("0x") && (last == 'K' || last == 'M')) {
            shift = last == 'K' ? 10 : 20;
            text = text.substring(0, text.length() - 1);
        }
        long value;
        try {
            value = Long.decode(text);
        } catch (NumberFormatException e) {
            warn(property + " is not a number: " + System.getProperty(property));
            return INVALID;
        }
        if (value < low >> shift || value > high >> shift) {
            warn(property + " must be from " + low + " to " + high + ": "
                    + System.getProperty(property));
            return INVALID;
        }
        return value << shift;
    }

    public void run() {
        try {
            while (switchBuffers()) {
                Thread.sleep(SWITCH_MILLIS);
            }
        } catch (InterruptedException e) {
            // the hook stops recording
        }
    }

    /* Hands the spare buffer to the VM and writes the full one; false once stopped. */
    private synchronized boolean switchBuffers() {
        if (stopped) {
            return false;
        }
        byte[] full = current;
        int written = Scheduler.recordTo(spare, mask);
        current = spare;
        spare = full;
        write(full, written);
        return true;
    }

    private synchronized void stop() {
        if (stopped) {
            return;
        }
        stopped = true;
        write(current, Scheduler.recordTo(null, 0));
        try {
            out.close();
        } catch (IOException e) {
            System.err.println("** WARNING: scheduler recording not closed: " + e.getMessage());
        }
    }

    private void write(byte[] buffer, int length) {
        try {
            out.write(buffer, 0, length);
        } catch (IOException e) {
            System.err.println("** WARNING: scheduler recording lost: " + e.getMessage());
        }
    }
}
