// A mapped file cut short after it was mapped: every access through the buffer (or Unsafe) to
// the pages past the new end throws InternalError in the thread that made it, and the program
// goes on; the bytes still in the file read and write as before.
import java.io.File;
import java.io.RandomAccessFile;
import java.lang.reflect.Field;
import java.nio.ByteBuffer;
import java.nio.MappedByteBuffer;
import java.nio.channels.FileChannel;
import sun.misc.Unsafe;

public class MappedTruncate {
    static final int SIZE = 64 * 1024;
    static final int CUT = 512;

    interface Access {
        void run() throws Exception;
    }

    static void attempt(String name, Access access) {
        try {
            access.run();
            System.out.println(name + ": no error");
        } catch (InternalError e) {
            System.out.println(name + ": " + e.getClass().getName()
                    + (e.getMessage() != null ? " with a message" : ""));
        } catch (Exception e) {
            System.out.println(name + ": " + e);
        }
    }

    public static void main(String[] args) throws Exception {
        Field f = Unsafe.class.getDeclaredField("theUnsafe");
        f.setAccessible(true);
        final Unsafe unsafe = (Unsafe) f.get(null);
        File file = File.createTempFile("mapped", null);
        file.deleteOnExit();
        RandomAccessFile raf = new RandomAccessFile(file, "rw");
        final FileChannel fc = raf.getChannel();
        raf.setLength(SIZE);
        final MappedByteBuffer mbb = fc.map(FileChannel.MapMode.READ_WRITE, 0, SIZE);
        mbb.put(100, (byte) 42);
        fc.truncate(CUT);
        final long address = ((sun.nio.ch.DirectBuffer) mbb).address();
        final byte[] bytes = new byte[8192];

        attempt("get", () -> mbb.get(CUT + 1));
        attempt("put", () -> mbb.put(CUT + 2, (byte) 123));
        attempt("getLong", () -> mbb.getLong(10000));
        attempt("putInt", () -> mbb.putInt(12000, 7));
        attempt("getChar", () -> mbb.getChar(20000));
        attempt("bulk get", () -> { mbb.position(CUT - 8); mbb.get(bytes); });
        attempt("bulk put", () -> { mbb.position(4096); mbb.put(bytes); });
        attempt("copy to a direct buffer", () -> {
            mbb.clear();
            ByteBuffer.allocateDirect(SIZE).put(mbb);
        });
        attempt("bulk get through a swapped view", () -> {
            mbb.clear();
            mbb.asIntBuffer().get(new int[SIZE / 4]);
        });
        attempt("bulk put through a swapped view", () -> {
            mbb.position(4096);
            mbb.asLongBuffer().put(new long[(SIZE - 4096) / 8]);
        });
        attempt("load", () -> mbb.load());
        attempt("Unsafe.copyMemory to an array", () ->
                unsafe.copyMemory(null, address + 4096, bytes, Unsafe.ARRAY_BYTE_BASE_OFFSET, 64));
        attempt("Unsafe.copyMemory unit by unit", () ->
                unsafe.copyMemory(null, address + 4097, new int[4], Unsafe.ARRAY_INT_BASE_OFFSET, 8));
        attempt("Unsafe.setMemory", () -> unsafe.setMemory(address + 8192, 100, (byte) 1));
        attempt("Unsafe.compareAndSwapInt", () -> unsafe.compareAndSwapInt(null, address + 8192, 0, 1));
        attempt("Unsafe.compareAndSwapLong", () -> unsafe.compareAndSwapLong(null, address + 8192, 0, 1));
        attempt("Unsafe.getAddress", () -> unsafe.getAddress(address + 8192));
        attempt("Unsafe.putAddress", () -> unsafe.putAddress(address + 8192, 1));
        attempt("Unsafe.getInt at a page nothing is mapped at", () -> unsafe.getInt(8));

        // Another thread meets the error and ends normally.
        Thread t = new Thread(() -> attempt("get in another thread", () -> mbb.get(SIZE - 1)));
        t.start();
        t.join();

        // What is left of the file still works.
        System.out.println("byte 100: " + mbb.get(100));
        mbb.put(CUT - 1, (byte) 9);
        System.out.println("byte " + (CUT - 1) + ": " + mbb.get(CUT - 1));
        fc.close();
        System.out.println("done");
    }
}
