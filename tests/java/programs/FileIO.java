/*
 * File I/O in a temporary directory: text and binary streams, buffered readers and writers,
 * random access, directory listings, renaming and deleting, and the NIO Files helpers.
 */
import java.io.*;
import java.nio.charset.StandardCharsets;
import java.nio.file.*;
import java.util.Arrays;
import java.util.List;

public class FileIO {
    public static void main(String[] args) throws IOException {
        Path dirPath = Files.createTempDirectory("tarvosa-fileio");
        File dir = dirPath.toFile();
        System.out.println("directory " + dir.isDirectory() + " " + dir.list().length);

        File text = new File(dir, "notes.txt");
        try (PrintWriter out = new PrintWriter(new BufferedWriter(new FileWriter(text)))) {
            for (int i = 1; i <= 3; i++) {
                out.printf("line %d of %s%n", i, "notes");
            }
        }
        try (BufferedReader in = new BufferedReader(new FileReader(text))) {
            String line;
            while ((line = in.readLine()) != null) {
                System.out.println("read: " + line);
            }
        }
        try (FileWriter append = new FileWriter(text, true)) {
            append.write("appended\n");
        }
        System.out.println("length " + text.length() + " lines "
                + Files.readAllLines(text.toPath(), StandardCharsets.UTF_8).size());

        File data = new File(dir, "data.bin");
        try (DataOutputStream out = new DataOutputStream(new BufferedOutputStream(
                new FileOutputStream(data)))) {
            out.writeInt(0xCAFEBABE);
            out.writeLong(-2L);
            out.writeDouble(Math.E);
            out.writeUTF("h\u00e9llo");
            out.writeBoolean(true);
        }
        try (DataInputStream in = new DataInputStream(new FileInputStream(data))) {
            System.out.println(Integer.toHexString(in.readInt()) + " " + in.readLong() + " "
                    + in.readDouble() + " " + in.readUTF().length() + " " + in.readBoolean() + " "
                    + in.read());
        }
        System.out.println("data length " + data.length());

        File raw = new File(dir, "raw.bin");
        try (RandomAccessFile file = new RandomAccessFile(raw, "rw")) {
            byte[] bytes = new byte[256];
            for (int i = 0; i < bytes.length; i++) {
                bytes[i] = (byte) i;
            }
            file.write(bytes);
            file.seek(100);
            System.out.println("at 100: " + file.read() + " pointer " + file.getFilePointer());
            file.seek(300);
            file.write(7);
            file.setLength(400);
            System.out.println("length " + file.length() + " at 256: " + readAt(file, 256)
                    + " at 300: " + readAt(file, 300));
        }
        byte[] all = Files.readAllBytes(raw.toPath());
        System.out.println("bytes " + all.length + " " + all[255] + " " + all[399]);

        File sub = new File(dir, "sub/deeper");
        System.out.println("mkdirs " + sub.mkdirs() + " " + sub.mkdirs());
        Files.write(sub.toPath().resolve("x.txt"), Arrays.asList("x1", "x2"),
                StandardCharsets.UTF_8);
        File renamed = new File(dir, "renamed.txt");
        System.out.println("rename " + text.renameTo(renamed) + " " + text.exists() + " "
                + renamed.exists());
        String[] names = dir.list();
        Arrays.sort(names);
        System.out.println("listing " + Arrays.toString(names));
        try (DirectoryStream<Path> entries = Files.newDirectoryStream(dirPath, "*.bin")) {
            int count = 0;
            for (Path p : entries) {
                count++;
            }
            System.out.println("bin files " + count);
        }
        List<String> lines = Files.readAllLines(sub.toPath().resolve("x.txt"));
        System.out.println(lines + " " + Files.size(sub.toPath().resolve("x.txt")));

        try {
            new FileInputStream(new File(dir, "missing.txt")).close();
        } catch (FileNotFoundException e) {
            System.out.println("missing file: FileNotFoundException");
        }
        System.out.println("delete non-empty " + dir.delete());
        deleteTree(dir);
        System.out.println("deleted " + !dir.exists());
    }

    static int readAt(RandomAccessFile file, long position) throws IOException {
        file.seek(position);
        return file.read();
    }

    static void deleteTree(File f) throws IOException {
        File[] children = f.listFiles();
        if (children != null) {
            for (File child : children) {
                deleteTree(child);
            }
        }
        if (!f.delete()) {
            throw new IOException("cannot delete " + f.getName());
        }
    }
}
