/*
 * The default selector: each wait hands the VM three descriptor arrays (read, write and except,
 * one entry per key, -1 for nothing asked) and a wake-up handle; the VM waits in poll(), for
 * any number of channels. Read and accept interest go into the read array, write and connect
 * interest into the write array; the except array is not asked (it carries urgent data).
 */
package sun.nio.ch;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.channels.ClosedSelectorException;
import java.nio.channels.SelectableChannel;
import java.nio.channels.Selector;
import java.nio.channels.spi.SelectorProvider;
import java.util.Arrays;

final class SelectSelectorImpl extends SelectorImpl {

    // Key slots at first; they double when full.
    private static final int INITIAL_CAPACITY = 16;

    // The keys by their index, and what each one asks for: its descriptor in the read and the
    // write slot, or -1 (kept by putEventOps, so that a wait only copies them).
    private SelectionKeyImpl[] channels = new SelectionKeyImpl[INITIAL_CAPACITY];
    private int[] readInterest = new int[INITIAL_CAPACITY];
    private int[] writeInterest = new int[INITIAL_CAPACITY];
    private int count;

    // The arrays of the last wait, entry i for channels[i]; the except array stays -1.
    private int[] readFds = new int[0];
    private int[] writeFds = new int[0];
    private int[] exceptFds = new int[0];

    // Guards the key slots, count and closed against putEventOps from other threads.
    private final Object closeLock = new Object();
    private boolean closed;

    // The VM's wake-up handle, 0 once closed; one wake-up is pending at most.
    private final Object interruptLock = new Object();
    private long wakeupHandle;
    private boolean interruptTriggered;

    SelectSelectorImpl(SelectorProvider provider) throws IOException {
        super(provider);
        wakeupHandle = createWakeupHandle();
    }

    protected int doSelect(long timeout) throws IOException {
        if (channels == null) {
            throw new ClosedSelectorException();
        }
        processDeregisterQueue();
        int n = fillArrays();
        boolean woken;
        try {
            begin();
            woken = select0(readFds, writeFds, exceptFds, timeout, wakeupHandle);
        } finally {
            end();
        }
        if (woken) {
            synchronized (interruptLock) {
                interruptTriggered = false;
            }
        }
        int updated = updateSelectedKeys(n);
        processDeregisterQueue();
        return updated;
    }

    // The arrays for the keys as they are now; their number.
    private int fillArrays() {
        synchronized (closeLock) {
            int n = count;
            if (readFds.length != n) {
                readFds = new int[n];
                writeFds = new int[n];
                exceptFds = new int[n];
                Arrays.fill(exceptFds, -1);
            }
            System.arraycopy(readInterest, 0, readFds, 0, n);
            System.arraycopy(writeInterest, 0, writeFds, 0, n);
            return n;
        }
    }

    // Only this thread registers and deregisters keys while it selects (it holds the key sets),
    // so the slots still match the arrays; keys cancelled during the wait are left out.
    private int updateSelectedKeys(int n) {
        int updated = 0;
        for (int i = 0; i < n; i++) {
            int ready = 0;
            if (readFds[i] != -1) {
                ready |= Net.POLLIN;
            }
            if (writeFds[i] != -1) {
                ready |= Net.POLLOUT | Net.POLLCONN;
            }
            SelectionKeyImpl key = channels[i];
            if (ready == 0 || !key.isValid()) {
                continue;
            }
            if (selectedKeys.contains(key)) {
                if (key.channel.translateAndSetReadyOps(ready, key)) {
                    updated++;
                }
            } else {
                key.channel.translateAndSetReadyOps(ready, key);
                if ((key.nioReadyOps() & key.nioInterestOps()) != 0) {
                    selectedKeys.add(key);
                    updated++;
                }
            }
        }
        return updated;
    }

    protected void implRegister(SelectionKeyImpl key) {
        synchronized (closeLock) {
            if (closed) {
                throw new ClosedSelectorException();
            }
            if (count == channels.length) {
                channels = Arrays.copyOf(channels, count * 2);
                readInterest = Arrays.copyOf(readInterest, count * 2);
                writeInterest = Arrays.copyOf(writeInterest, count * 2);
            }
            channels[count] = key;
            readInterest[count] = -1;
            writeInterest[count] = -1;
            key.setIndex(count);
            count++;
            keys.add(key);
        }
    }

    // The last key takes the place of the one that leaves.
    protected void implDereg(SelectionKeyImpl key) throws IOException {
        synchronized (closeLock) {
            int i = key.getIndex();
            int last = count - 1;
            if (i != last) {
                channels[i] = channels[last];
                readInterest[i] = readInterest[last];
                writeInterest[i] = writeInterest[last];
                channels[i].setIndex(i);
            }
            channels[last] = null;
            count = last;
            key.setIndex(-1);
        }
        keys.remove(key);
        selectedKeys.remove(key);
        deregister(key);
        SelectableChannel channel = key.channel();
        if (!channel.isOpen() && !channel.isRegistered()) {
            ((SelChImpl) channel).kill();
        }
    }

    // Read and accept interest (POLLIN) go to the read array, write and connect interest
    // (POLLOUT, POLLCONN) to the write array.
    public void putEventOps(SelectionKeyImpl key, int events) {
        synchronized (closeLock) {
            if (closed) {
                throw new ClosedSelectorException();
            }
            int i = key.getIndex();
            if (i >= 0) {
                int fd = key.channel.getFDVal();
                readInterest[i] = (events & Net.POLLIN) != 0 ? fd : -1;
                writeInterest[i] = (events & (Net.POLLOUT | Net.POLLCONN)) != 0 ? fd : -1;
            }
        }
    }

    // True when the wait ended because the handle was woken (one wake-up is consumed).
    private static native boolean select0(int[] readFds, int[] writeFds, int[] exceptFds,
            long timeout, long wakeupHandle) throws IOException;

    private static native void interrupt0(long wakeupHandle) throws IOException;

    private static native long createWakeupHandle() throws IOException;

    private static native void deleteWakeupHandle(long wakeupHandle) throws IOException;

    public Selector wakeup() {
        synchronized (interruptLock) {
            if (!interruptTriggered && wakeupHandle != 0) {
                try {
                    interrupt0(wakeupHandle);
                } catch (IOException e) {
                    throw new UncheckedIOException(e);
                }
                interruptTriggered = true;
            }
        }
        return this;
    }

    protected void implClose() throws IOException {
        synchronized (closeLock) {
            if (closed) {
                return;
            }
            closed = true;
            for (int i = 0; i < count; i++) {
                SelectionKeyImpl key = channels[i];
                key.setIndex(-1);
                deregister(key);
                SelectableChannel channel = key.channel();
                if (!channel.isOpen() && !channel.isRegistered()) {
                    ((SelChImpl) channel).kill();
                }
            }
            channels = null;
            readInterest = null;
            writeInterest = null;
            count = 0;
            selectedKeys = null;
        }
        synchronized (interruptLock) {
            long handle = wakeupHandle;
            wakeupHandle = 0;
            deleteWakeupHandle(handle);
        }
    }
}
