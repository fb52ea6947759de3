import com.orvel.tarvosa.lang.Scheduler;
import java.util.ArrayList;
import java.util.List;
import javax.realtime.LTMemory;

/*
 * A short run recorded with every kind of event, decoded here: the start describes the threads,
 * a user event carries its code and text, a started thread's name is recorded, its contended
 * monitor names the owner, and the stop ends the buffer with the time since the start. Small
 * buffers and buffers in scoped memory are refused or stay empty.
 */
public class Recording {
    static final class Record {
        int kind;
        long value;
        int thread, a, b;
        String text = "";
        long next;  // the first continuation's value
    }

    static List<Record> decode(byte[] buffer, int length) {
        List<Record> records = new ArrayList<>();
        for (int at = 0; at + 8 <= length; at += 8) {
            Record r = new Record();
            r.kind = buffer[at] & 0xFF;
            r.value = ((buffer[at + 1] & 0xFFL) << 24) | ((buffer[at + 2] & 0xFF) << 16)
                    | ((buffer[at + 3] & 0xFF) << 8) | (buffer[at + 4] & 0xFF);
            r.thread = buffer[at + 5] & 0xFF;
            r.a = buffer[at + 6] & 0xFF;
            r.b = buffer[at + 7] & 0xFF;
            if (r.kind != 0 || records.isEmpty()) {
                records.add(r);
                continue;
            }
            Record last = records.get(records.size() - 1);
            if (last.text.isEmpty() && last.next == 0) {
                last.next = r.value;
            }
            for (int i = 1; i < 8; i++) {
                if (buffer[at + i] != 0 && !last.text.endsWith("\0")) {
                    last.text += (char) buffer[at + i];
                } else {
                    last.text += "\0";
                }
            }
        }
        for (Record r : records) {
            int end = r.text.indexOf('\0');
            r.text = end < 0 ? r.text : r.text.substring(0, end);
        }
        return records;
    }

    static int numberOf(List<Record> records, String name) {
        for (Record r : records) {
            if (r.kind == 7 && r.text.equals(name)) {
                return r.thread;
            }
        }
        return -1;
    }

    static boolean has(List<Record> records, int kind, int thread, int a) {
        for (Record r : records) {
            if (r.kind == kind && r.thread == thread && r.a == a) {
                return true;
            }
        }
        return false;
    }

    public static void main(String[] args) throws Exception {
        final Object lock = new Object();
        byte[] buffer = new byte[1 << 20];
        // Every kind but releases and the collector's, which come by the thousand.
        int mask = ~(1 << 9 | 1 << 13 | 1 << 14);
        System.out.println("fresh start: " + Scheduler.recordTo(buffer, mask));
        Scheduler.recordUserEvent(0x10203, "hello recorder\u00e9");
        Thread worker = new Thread(new Runnable() {
            public void run() {
                synchronized (lock) {
                    lock.notify();
                }
            }
        }, "worker");
        synchronized (lock) {
            worker.start();
            // Until the worker waits for the monitor (at most 5 s), and 30 ms more.
            long end = System.nanoTime() + 5_000_000_000L;
            while (worker.getState() != Thread.State.BLOCKED && System.nanoTime() < end) {
                Thread.sleep(1);
            }
            Thread.sleep(30);
        }
        worker.join();
        int length = Scheduler.recordTo(null, 0);
        List<Record> records = decode(buffer, length);
        if (args.length > 0) {
            try (java.io.FileOutputStream f = new java.io.FileOutputStream(args[0])) {
                f.write(buffer, 0, length);
            }
        }
        System.out.println("whole records: " + (length % 8 == 0 && length > 0));

        int start = -1;
        boolean onlyThreadsBefore = true;
        for (int i = 0; i < records.size() && start < 0; i++) {
            int kind = records.get(i).kind;
            if (kind == 12) {
                start = i;
            } else if (kind != 1 && kind != 24 && kind != 7 && kind != 5) {
                onlyThreadsBefore = false;
            }
        }
        System.out.println("start after the threads: " + (start > 0 && onlyThreadsBefore));
        int main = numberOf(records, "main");
        int work = numberOf(records, "worker");
        System.out.println("names recorded: " + (main > 0) + " " + (work > 0 && work != main));
        for (Record r : records) {
            if (r.kind == 17) {
                System.out.println("user event: thread is main " + (r.thread == main) + ", "
                        + r.a + "." + r.b + " \"" + r.text + "\"");
            }
        }
        System.out.println("worker blocked on main's monitor: " + has(records, 18, work, main));
        System.out.println("worker acquired it: " + has(records, 8, work, 0));
        long ticks = 0;
        for (Record r : records) {
            if (r.kind != 6 && r.kind != 0) {
                ticks += r.value;
            }
        }
        System.out.println("ticks cover the sleep: " + (ticks >= 30_000_000L));
        Record last = records.get(records.size() - 1);
        long micros = (last.next << 32) | last.value;
        System.out.println("ends with the stop: " + (last.kind == 6) + ", "
                + (micros >= 30_000 && micros < 60_000_000));

        System.out.println("stopped again: " + Scheduler.recordTo(null, 0));
        System.out.println("10 bytes: " + Scheduler.recordTo(new byte[10], -1) + " "
                + Scheduler.recordTo(null, 0));
        System.out.println("19 bytes: " + Scheduler.recordTo(new byte[19], 1 << 12) + " "
                + Scheduler.recordTo(null, 0));
        new LTMemory(4096).enter(new Runnable() {
            public void run() {
                try {
                    Scheduler.recordTo(new byte[64], -1);
                    System.out.println("scoped buffer taken");
                } catch (IllegalArgumentException e) {
                    System.out.println("scoped buffer: " + e.getMessage());
                }
            }
        });
        Scheduler.recordUserEvent(1, "not recording");
        System.out.println("done");
    }
}
