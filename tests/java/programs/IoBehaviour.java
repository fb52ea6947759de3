import java.io.BufferedReader;
import java.io.File;
import java.io.FileInputStream;
import java.io.FileReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.RandomAccessFile;
import java.lang.reflect.Method;
import java.net.ConnectException;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.ProxySelector;
import java.net.ServerSocket;
import java.net.Socket;
import java.net.SocketTimeoutException;
import java.net.URI;
import java.nio.ByteBuffer;
import java.nio.channels.SelectionKey;
import java.nio.channels.Selector;
import java.nio.channels.ServerSocketChannel;
import java.nio.channels.SocketChannel;
import java.util.ArrayList;
import java.util.List;
import java.util.TimeZone;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import java.util.zip.ZipOutputStream;

/*
 * Sockets, files, zips, time zones, the environment and proxies as the class library's I/O uses
 * them, one case per argument.
 */
public class IoBehaviour {

    // The exit code that tells CTest the case cannot run on this machine.
    static final int SKIP = 77;
    static final InetAddress LOOPBACK = InetAddress.getLoopbackAddress();

    public static void main(String[] args) throws Exception {
        switch (args[0]) {
            case "refused-connect": refusedConnect(); break;
            case "read-timeout": readTimeout(); break;
            case "high-descriptor": highDescriptor(); break;
            case "zip": zip(); break;
            case "file-pointer": filePointer(); break;
            case "time-zone": timeZoneAndEnvironment(); break;
            case "proxy": proxy(); break;
            default: throw new IllegalArgumentException(args[0]);
        }
    }

    // A port nobody listens on: one that was just free.
    static int freePort() throws IOException {
        try (ServerSocket s = new ServerSocket(0, 1, LOOPBACK)) {
            return s.getLocalPort();
        }
    }

    static void refusedConnect() throws IOException {
        InetSocketAddress nowhere = new InetSocketAddress(LOOPBACK, freePort());
        try (Selector selector = Selector.open(); SocketChannel channel = SocketChannel.open()) {
            channel.configureBlocking(false);
            boolean now = channel.connect(nowhere);
            System.out.println("connected at once: " + now);
            channel.register(selector, SelectionKey.OP_CONNECT);
            int ready = selector.select(5000);
            SelectionKey key = selector.selectedKeys().iterator().next();
            System.out.println("ready: " + ready + ", connectable: " + key.isConnectable());
            try {
                channel.finishConnect();
                System.out.println("finishConnect returned");
            } catch (ConnectException e) {
                System.out.println("finishConnect: " + e);
            }
        }
    }

    static void readTimeout() throws IOException {
        try (ServerSocket server = new ServerSocket(0, 1, LOOPBACK);
             Socket client = new Socket(LOOPBACK, server.getLocalPort());
             Socket accepted = server.accept()) {
            client.setSoTimeout(200);
            long start = System.nanoTime();
            try {
                client.getInputStream().read();
                System.out.println("read returned");
            } catch (SocketTimeoutException e) {
                long ms = (System.nanoTime() - start) / 1000000;
                System.out.println(e + " after at least 200 ms: " + (ms >= 195));
            }
            accepted.getOutputStream().write(42);
            System.out.println("then read: " + client.getInputStream().read());
        }
    }

    // The soft and hard limits of open files, as the process sees them.
    static long[] descriptorLimits() throws IOException {
        try (BufferedReader r = new BufferedReader(new FileReader("/proc/self/limits"))) {
            for (String line; (line = r.readLine()) != null;) {
                if (line.startsWith("Max open files")) {
                    String[] f = line.substring("Max open files".length()).trim().split("\\s+");
                    return new long[] {Long.parseLong(f[0]), Long.parseLong(f[1])};
                }
            }
        }
        throw new IOException("no open-file limit in /proc/self/limits");
    }

    static int descriptorOf(Object channel) throws Exception {
        Method m = channel.getClass().getMethod("getFDVal");
        m.setAccessible(true);
        return (Integer) m.invoke(channel);
    }

    // Above descriptor 1024 a select() over fd_set would fail or overrun; poll() serves.
    static void highDescriptor() throws Exception {
        long[] limits = descriptorLimits();
        if (limits[1] < 1200) {
            System.out.println("skipped: the open-file limit is " + limits[1]);
            System.exit(SKIP);
        }
        List<FileInputStream> files = new ArrayList<FileInputStream>();
        for (int i = 0; i < 1100; i++) {
            files.add(new FileInputStream("/dev/null"));
        }
        try (ServerSocketChannel server = ServerSocketChannel.open();
             Selector selector = Selector.open()) {
            server.bind(new InetSocketAddress(LOOPBACK, 0));
            System.out.println("server socket above 1024: " + (descriptorOf(server) > 1024));
            server.configureBlocking(false);
            server.register(selector, SelectionKey.OP_ACCEPT);
            try (Socket client = new Socket(LOOPBACK, server.socket().getLocalPort())) {
                System.out.println("selected: " + selector.select(5000));
                try (SocketChannel accepted = server.accept()) {
                    client.getOutputStream().write(7);
                    ByteBuffer b = ByteBuffer.allocate(1);
                    accepted.read(b);
                    System.out.println("byte through it: " + b.get(0));
                }
            }
        }
        for (FileInputStream f : files) {
            f.close();
        }
    }

    static int openDescriptors() {
        return new File("/proc/self/fd").list().length;
    }

    static File makeZip() throws IOException {
        File f = File.createTempFile("iobehaviour", ".zip");
        f.deleteOnExit();
        try (ZipOutputStream out = new ZipOutputStream(new java.io.FileOutputStream(f))) {
            out.putNextEntry(new ZipEntry("hello.txt"));
            out.write("hello from the zip".getBytes("UTF-8"));
            out.closeEntry();
        }
        return f;
    }

    static String readEntry(ZipFile zip) throws IOException {
        try (InputStream in = zip.getInputStream(zip.getEntry("hello.txt"))) {
            byte[] b = new byte[64];
            int n = in.read(b);
            return new String(b, 0, n, "UTF-8");
        }
    }

    // A zip's descriptor is closed once: the file opened after it, which takes its number,
    // stays readable, and no descriptor is left behind.
    static void zip() throws IOException {
        File f = makeZip();
        int before = openDescriptors();
        for (int round = 0; round < 3; round++) {
            ZipFile zip = new ZipFile(f);
            System.out.println("entry: " + readEntry(zip));
            zip.close();
            try (FileInputStream after = new FileInputStream(f)) {
                ZipFile again = new ZipFile(f);
                again.close();
                System.out.println("file opened after the zip reads: " + (after.read() == 'P'));
            }
        }
        System.out.println("descriptors left open: " + (openDescriptors() - before));
        File gone = makeZip();
        ZipFile deleted = new ZipFile(gone, ZipFile.OPEN_READ | ZipFile.OPEN_DELETE);
        System.out.println("OPEN_DELETE: file exists: " + gone.exists() + ", entry: "
                + readEntry(deleted));
        deleted.close();
        try {
            new ZipFile(new File(f.getParentFile(), "no-such-iobehaviour.zip"));
        } catch (IOException e) {
            System.out.println("missing zip: " + e.getClass().getName());
        }
    }

    static void filePointer() throws IOException {
        File f = File.createTempFile("iobehaviour", ".sparse");
        f.deleteOnExit();
        try (RandomAccessFile raf = new RandomAccessFile(f, "rw")) {
            long far = 5L * 1024 * 1024 * 1024 + 3;
            raf.seek(far);
            raf.write(new byte[] {1, 2, 3});
            System.out.println("pointer after writing beyond 4 GB: " + raf.getFilePointer());
            System.out.println("length: " + raf.length());
            raf.seek(far + 1);
            byte[] two = new byte[2];
            raf.readFully(two);
            System.out.println("read back: " + two[0] + " " + two[1] + " at " + raf.getFilePointer());
        }
        RandomAccessFile closed = new RandomAccessFile(f, "r");
        closed.close();
        try {
            closed.getFilePointer();
        } catch (IOException e) {
            System.out.println("closed file: " + e);
        }
    }

    static void timeZoneAndEnvironment() {
        TimeZone zone = TimeZone.getDefault();
        System.out.println("default time zone: " + zone.getID());
        System.out.println("offset in January: " + zone.getOffset(1704067200000L) / 3600000 + " h");
        System.out.println("IOBEHAVIOUR_VALUE: " + System.getenv("IOBEHAVIOUR_VALUE"));
        System.out.println("IOBEHAVIOUR_UNSET: " + System.getenv("IOBEHAVIOUR_UNSET"));
        System.out.println("in the map: " + System.getenv().get("IOBEHAVIOUR_VALUE"));
    }

    static void proxy() throws Exception {
        System.out.println("proxies for http: " + ProxySelector.getDefault().select(new URI("http://example.com/")));
    }
}
