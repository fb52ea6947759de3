/*
 * Unsafe through its users: atomics, a concurrent map under several threads, direct buffers of
 * every element type in both byte orders, and the failures of native allocation.
 * Run with -XX:MaxDirectMemorySize=1m.
 */
import java.lang.reflect.Field;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicIntegerArray;
import java.util.concurrent.atomic.AtomicLong;
import java.util.concurrent.atomic.AtomicReference;
import java.util.concurrent.atomic.AtomicReferenceArray;

public class UnsafeNatives {
    static final int THREADS = 4;
    static final int ROUNDS = 2000;

    interface Action {
        Object run() throws Throwable;
    }

    static String run(Action action) {
        try {
            return String.valueOf(action.run());
        } catch (Throwable e) {
            return e.getClass().getSimpleName();
        }
    }

    static void inThreads(Runnable body) throws InterruptedException {
        List<Thread> threads = new ArrayList<>();
        for (int i = 0; i < THREADS; i++) {
            threads.add(new Thread(body));
        }
        for (Thread t : threads) {
            t.start();
        }
        for (Thread t : threads) {
            t.join();
        }
    }

    public static void main(String[] args) throws Throwable {
        atomics();
        concurrentMap();
        for (ByteOrder order : new ByteOrder[] {ByteOrder.BIG_ENDIAN, ByteOrder.LITTLE_ENDIAN}) {
            directBuffer(order);
        }
        allocationFailures();
    }

    static void atomics() throws Exception {
        AtomicInteger ai = new AtomicInteger(5);
        System.out.println("AtomicInteger " + ai.getAndIncrement() + " " + ai.incrementAndGet()
                + " " + ai.compareAndSet(7, 10) + " " + ai.compareAndSet(7, 11) + " "
                + ai.getAndAdd(-20) + " " + ai.getAndSet(Integer.MAX_VALUE) + " "
                + ai.incrementAndGet() + " " + ai.accumulateAndGet(3, Math::max));
        AtomicLong al = new AtomicLong(1L << 40);
        System.out.println("AtomicLong " + al.getAndAdd(1L << 33) + " " + al.compareAndSet(
                (1L << 40) + (1L << 33), -1L) + " " + al.incrementAndGet() + " "
                + al.getAndSet(Long.MIN_VALUE) + " " + al.decrementAndGet() + " "
                + al.updateAndGet(v -> v >>> 60));
        AtomicReference<String> ar = new AtomicReference<>("a");
        String b = new String("b");
        System.out.println("AtomicReference " + ar.compareAndSet("a", b) + " "
                + ar.compareAndSet(new String("b"), "c") + " " + ar.compareAndSet(b, null) + " "
                + ar.getAndSet("d") + " " + ar.updateAndGet(s -> s + "e"));
        AtomicIntegerArray ints = new AtomicIntegerArray(3);
        AtomicReferenceArray<Object> refs = new AtomicReferenceArray<>(3);
        ints.set(2, 9);
        refs.set(1, "r");
        System.out.println("arrays " + ints.getAndIncrement(2) + " " + ints + " "
                + refs.compareAndSet(1, "r", "s") + " " + refs + " "
                + run(() -> ints.get(3)) + " " + run(() -> refs.get(-1)));

        AtomicInteger counter = new AtomicInteger();
        AtomicLong total = new AtomicLong();
        AtomicReference<Integer> boxed = new AtomicReference<>(0);
        inThreads(() -> {
            for (int i = 0; i < ROUNDS; i++) {
                counter.incrementAndGet();
                total.addAndGet(1L << 32);
                boxed.updateAndGet(v -> v + 1);
            }
        });
        System.out.println("contended " + (counter.get() == THREADS * ROUNDS) + " "
                + (total.get() == (long) THREADS * ROUNDS << 32) + " "
                + (boxed.get() == THREADS * ROUNDS));
    }

    static void concurrentMap() throws Exception {
        ConcurrentHashMap<Integer, Integer> map = new ConcurrentHashMap<>();
        AtomicInteger next = new AtomicInteger();
        inThreads(() -> {
            int id = next.getAndIncrement();
            for (int i = 0; i < ROUNDS; i++) {
                map.merge(i % 100, 1, Integer::sum);
                map.put(10000 + id * ROUNDS + i, i);
                if (i % 2 == 0) {
                    map.remove(10000 + id * ROUNDS + i);
                }
                map.computeIfAbsent(-1 - (i % 50), k -> k * 2);
            }
        });
        long merged = 0;
        for (int i = 0; i < 100; i++) {
            merged += map.get(i);
        }
        System.out.println("ConcurrentHashMap " + map.size() + " " + merged + " " + map.get(-50)
                + " " + map.reduceValuesToLong(1, v -> v < 0 ? 1 : 0, 0, Long::sum));
    }

    static void directBuffer(ByteOrder order) {
        ByteBuffer buffer = ByteBuffer.allocateDirect(64).order(order);
        buffer.put((byte) -2).putChar('\u20ac').putShort((short) -300).putInt(0x12345678)
                .putLong(0x0102030405060708L).putFloat(1.5f).putDouble(-2.25);
        int end = buffer.position();
        buffer.putInt(40, -7).putLong(48, Long.MIN_VALUE + 1);
        StringBuilder bytes = new StringBuilder();
        for (int i = 0; i < end; i++) {
            bytes.append(String.format("%02x", buffer.get(i)));
        }
        buffer.rewind();
        System.out.println("direct " + order + " " + buffer.isDirect() + " " + bytes);
        System.out.println("  " + buffer.get() + " " + (int) buffer.getChar() + " "
                + buffer.getShort() + " " + Integer.toHexString(buffer.getInt()) + " "
                + Long.toHexString(buffer.getLong()) + " " + buffer.getFloat() + " "
                + buffer.getDouble() + " " + buffer.getInt(40) + " " + buffer.getLong(48) + " "
                + run(() -> ((ByteBuffer) buffer.duplicate().position(64)).get()) + " "
                + run(() -> buffer.getLong(60)));
        ByteBuffer slice = ((ByteBuffer) buffer.duplicate().position(3).limit(11)).slice()
                .order(order);
        slice.putShort(0, (short) 0x0a0b);
        System.out.println("  slice " + slice.capacity() + " " + slice.isDirect() + " "
                + Integer.toHexString(slice.getInt(0)) + " " + Integer.toHexString(buffer.getInt(3))
                + " " + slice.asIntBuffer().get(1) + " " + slice.asLongBuffer().get(0) + " "
                + run(() -> slice.getInt(6)));
        slice.asCharBuffer().put(3, 'z');
        System.out.println("  views " + buffer.getChar(9) + " " + buffer.asReadOnlyBuffer()
                .isReadOnly() + " " + run(() -> buffer.asReadOnlyBuffer().put(0, (byte) 1)));
    }

    // Unsafe is out of javac's sight with --release 8: reached and called through reflection.
    static Object unsafe;

    static Object call(String name, Object... args) throws Throwable {
        for (Method m : unsafe.getClass().getMethods()) {
            if (m.getName().equals(name) && m.getParameterCount() == args.length) {
                try {
                    return m.invoke(unsafe, args);
                } catch (InvocationTargetException e) {
                    throw e.getCause();
                }
            }
        }
        throw new NoSuchMethodException(name);
    }

    static void allocationFailures() throws Throwable {
        Field field = Class.forName("sun.misc.Unsafe").getDeclaredField("theUnsafe");
        field.setAccessible(true);
        unsafe = field.get(null);
        System.out.println("unsafe " + call("addressSize") + " "
                + call("arrayIndexScale", Object[].class) + " "
                + call("arrayIndexScale", long[].class) + " "
                + run(() -> call("allocateMemory", 1L << 50)) + " "
                + run(() -> call("allocateMemory", -1L)) + " "
                + run(() -> call("reallocateMemory", 0L, -1L)) + " " + run(() -> {
                    call("throwException", (Object) null);
                    return "returned";
                }));
        long address = (Long) call("allocateMemory", 16L);
        call("putLong", address, 0x1122334455667788L);
        call("putAddress", address + 8, address);
        address = (Long) call("reallocateMemory", address, 1L << 20);
        call("setMemory", address + 16, 8L, (byte) 0x5a);
        call("copyMemory", address, address + 24, 8L);
        System.out.println("memory " + Long.toHexString((Long) call("getLong", address)) + " "
                + Integer.toHexString((Byte) call("getByte", address) & 0xff) + " "
                + ((Long) call("getAddress", address + 8) != 0) + " "
                + Long.toHexString((Long) call("getLong", address + 16)) + " "
                + Long.toHexString((Long) call("getLong", address + 24)) + " "
                + ByteBuffer.allocateDirect(0).capacity() + " "
                + run(() -> ByteBuffer.allocateDirect(0).get()));
        call("freeMemory", address);

        List<ByteBuffer> kept = new ArrayList<>();
        String result = run(() -> {
            for (int i = 0; i < 8; i++) {
                kept.add(ByteBuffer.allocateDirect(256 * 1024));
            }
            return "allocated";
        });
        System.out.println("beyond the direct memory limit " + result + " " + kept.size() + " "
                + run(() -> ByteBuffer.allocateDirect(4 << 20)));
    }
}
